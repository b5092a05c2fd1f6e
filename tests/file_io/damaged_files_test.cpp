// Files that were cut short or changed. The host's ledger and guards watch every read.

#include <cstring>
#include <random>

#include "tests/file_io/movie.h"
#include "tests/support/import_patch.h"

namespace {

// The trailer is the last 64 bytes of an encrypted file. Its first 12 bytes mark it, and the 8
// bytes at offset 16 hold the length of the plain data.
constexpr std::size_t TrailerSize = 64;
constexpr std::size_t MagicsSize = 12;
constexpr std::size_t PlainLengthOffset = 16;

// Serves a file from memory, as thousands of real ones would take too long.
class ServedFile {
public:
    explicit ServedFile(HMODULE module) : module(module) {}

    std::string bytes;

private:
    // Members are initialised in the order of their declaration, so module has to come before the
    // patches that use it.
    HMODULE module;
    // There is one position for all handles, set back to 0 by each open, so only one file can be
    // served at a time.
    std::int64_t position = 0;

    const PATCH_OF(GetFileAttributesW) exists{module, [](auto) { return FILE_ATTRIBUTE_NORMAL; }};
    // The handle is the address of this object, which Windows does not know. A function that takes
    // the handle must therefore be patched here before the library may call it.
    const PATCH_OF(CreateFileW) open{
        module, [this](auto...) { return position = 0, static_cast<HANDLE>(this); }};
    const PATCH_OF(GetFileType) type{module, [](auto) { return DWORD{FILE_TYPE_DISK}; }};
    // A file with a name on its volume, not the volume itself.
    const PATCH_OF(GetFileInformationByHandleEx) information{
        // Standard information succeeds and leaves the buffer as it is. Any other kind fails with
        // ERROR_MORE_DATA, which for a name means that there is one, but longer than the buffer.
        module, [](auto, FILE_INFO_BY_HANDLE_CLASS kind, auto...) -> BOOL {
            SetLastError(ERROR_MORE_DATA);
            return kind == FileStandardInfo;
        }};
    const PATCH_OF(CloseHandle) close{module, [](auto) { return TRUE; }};
    const PATCH_OF(GetFileSizeEx) size{
        module, [this](auto, auto* length) { return length->QuadPart = bytes.size(), TRUE; }};
    // Every origin except FILE_BEGIN counts from the current position, FILE_END included.
    const PATCH_OF(SetFilePointerEx) move{
        module, [this](auto, LARGE_INTEGER distance, auto* moved, DWORD origin) {
            moved->QuadPart = position = (origin == FILE_BEGIN ? 0 : position) + distance.QuadPart;
            return TRUE;
        }};
    const PATCH_OF(ReadFile) read{
        module, [this](auto, void* buffer, DWORD wanted, DWORD* count, auto) {
            // copy() gives what is left when more is wanted, and 0 bytes at the end, where
            // ReadFile succeeds as well. It throws if the position lies beyond the end.
            position += * count = bytes.copy(static_cast<char*>(buffer), wanted, position);
            return TRUE;
        }};
};

// One to three bytes set to values that make lengths zero, huge or slightly wrong.
std::string Mutated(std::string bytes, std::size_t from, std::minstd_rand& random) {
    for (int changes = 1 + random() % 3; changes > 0; --changes) {
        // There must be at least one byte after `from`, or the remainder would be taken by zero.
        // The same byte can be hit twice.
        char& byte = bytes[from + random() % (bytes.size() - from)];
        // As the top byte of a length stored low byte first, 0x7F makes it huge and 0xFF makes it
        // negative if it is signed. A choice may equal the old byte, so a mutated file can still
        // be sound.
        const int choices[] = {0, 0x7F, 0xFF, byte + 1, byte - 1, static_cast<int>(random())};
        byte = static_cast<char>(choices[random() % std::size(choices)]);
    }
    return bytes;
}

// Every list fixture, each in a movie of its own.
void ForEachListFixture(
    const std::function<void(FileMovie&, const std::string& bytes, const char* key)>& test) {
    for (const std::string name : {"v4", "v4-keyed", "v2", "v2-keyed"}) {
        CAPTURE(name);
        FileMovie movie;
        test(movie, Fixture(name + ".list"), name.ends_with("keyed") ? Key : "");
    }
}

}  // namespace

TEST_CASE("a list file that ends early gives 2 and an empty list") {
    ForEachListFixture([](FileMovie& movie, const std::string& whole, const char* key) {
        ServedFile file(movie.library.Module());
        // The last pass serves the whole file and must succeed, which shows that the earlier
        // refusals came from the missing bytes.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            CAPTURE(length);
            file.bytes = whole.substr(0, length);
            const bool isWhole = length == whole.size();
            CHECK((movie.call("kfReadList", "a.list", key) == List()) == !isWhole);
            CHECK(movie.result() == (isWhole ? 0 : 2));
        }
    });
}

TEST_CASE("a mutated list file is read or refused, with no allocation beyond its size") {
    // The generator starts from its default seed, so every run tries the same files. It lives
    // outside the rounds so that each round gets other changes.
    std::minstd_rand random;
    // A round ends before wrong keys lock the library.
    for (int round = 0; round < 4; ++round) {
        ForEachListFixture([&](FileMovie& movie, const std::string& whole, const char* key) {
            ServedFile file(movie.library.Module());
            // What was allocated while the movie was set up does not count towards the bound
            // below.
            movie.largestAllocation = 0;
            int refused = 0;
            for (int tried = 0, wrongKeys = 0; tried < 300 && wrongKeys < 50; ++tried) {
                file.bytes = Mutated(whole, 0, random);
                const Value list = movie.call("kfReadList", "a.list", key);
                const int code = movie.result().integer();
                // Code 0 may come with any list, because a change inside a text still leaves a
                // valid file. A refusal must come with an empty list, never with the items read so
                // far.
                CHECK((code == 0 || ((code == 2 || code == 7) && list == List())));
                wrongKeys += code == 7;
                refused += code != 0;
            }
            // Without a single refusal, the changes would have tested nothing.
            CHECK(refused > 0);
            // Conversion to UTF-16 doubles a text.
            CHECK(movie.largestAllocation <= 2 * whole.size() + 16);
        });
    }
}

TEST_CASE_FIXTURE(FileMovie, "impossible lengths, counts, types and depths give 2") {
    // The first 16 bytes of a sound file are kept, and the items behind them are built by hand. An
    // item starts with its type and then a count or length, both low byte first: type 7 with count
    // 1 is a list of one.
    const std::string header = Fixture("v4.list").substr(0, 16);
    const std::string listOfOne = FromHex("07000000 01000000");
    const std::string zeros(100, '\0');
    std::string tooDeep;
    // A reader that called itself for each level without a limit would run out of stack here.
    for (int depth = 0; depth < 100'000; ++depth)
        tooDeep += listOfOne;

    // The zeros leave data behind the bad value, so the file does not simply end there. The string
    // length F8FFFFFF is 0xFFFFFFF8, where adding 8 in 32 bits would wrap to 0.
    for (const std::string& items : {
             FromHex("01000000 05000000"),                      // the top item is an integer
             FromHex("07000000 FFFFFFFF") + zeros,              // count
             listOfOne + FromHex("03000000 F8FFFFFF") + zeros,  // string length
             listOfOne + FromHex("14000000 FFFFFF7F") + zeros,  // media length
             listOfOne + FromHex("12000000 10000000") + zeros,  // colour larger than its record
             listOfOne + FromHex("63000000 00000000") + zeros,  // type
             tooDeep + zeros,
         }) {
        put("a.list", header + items);
        CHECK(call("kfReadList", "@a.list") == List());
        CHECK(result() == 2);
    }

    std::string old = Fixture("v2.list");
    old[504] ^= 1;  // the second record's magic
    put("a.list", old);
    CHECK(call("kfReadList", "@a.list") == List());
    CHECK(result() == 7);
}

TEST_CASE_FIXTURE(FileMovie, "a mutated trailer is believed only as far as the data goes") {
    const std::string whole = Fixture("text.cbc");
    const std::size_t dataSize = whole.size() - TrailerSize;
    std::minstd_rand random;
    for (int tried = 0; tried < 2000; ++tried) {
        const std::string bytes = Mutated(whole, dataSize, random);
        const bool isMarked = bytes.compare(dataSize, MagicsSize, whole, dataSize, MagicsSize) == 0;
        std::uint64_t plainLength = 0;
        std::memcpy(&plainLength, &bytes[dataSize + PlainLengthOffset], sizeof plainLength);
        // The data is 48 bytes for a text of 43. A length changed to 44 still fits and is
        // believed, while 127 is beyond the data and gives 2. Without the marks, the length is not
        // looked at.
        const bool isImpossible = isMarked && plainLength > dataSize;
        {
            // The patches have to end with this block, because the library opens real files below.
            ServedFile file(library.Module());
            file.bytes = bytes;
            CHECK(call("kfIsEncryptedBF", "a.bin") == isMarked);
            const Value text = call("kfReadFileBF", "a.bin", Key);
            CHECK(result() == (isImpossible ? 2 : 0));
            CHECK((text == "") == (isImpossible || (isMarked && plainLength == 0)));
        }
        if (tried % 10 == 0) {
            put("a.bin", bytes);
            CHECK(call("kfDecryptBF", "@a.bin", Key) == !isImpossible);
            // Without its marks the file counts as 112 bytes of keyed text, which are 14 whole
            // blocks, so its size stays. A refused file keeps its size too.
            CHECK(contents("a.bin").size() ==
                  (isMarked && !isImpossible ? plainLength : bytes.size()));
        }
    }
}

TEST_CASE_FIXTURE(FileMovie,
                  "an encrypted file cut short has no trailer, and keeps its whole blocks") {
    const std::string whole = Fixture("text.cbc");
    ServedFile file(library.Module());
    file.bytes = whole;
    const std::string plain = call("kfReadFileBF", "a.bin", Key).text();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        file.bytes = whole.substr(0, length);
        CHECK(call("kfIsEncryptedBF", "a.bin") == 0);
        // Of 45 bytes, 5 blocks are whole, so at least the first 40 characters must come back.
        CHECK(
            call("kfReadFileBF", "a.bin", Key).text().starts_with(plain.substr(0, length / 8 * 8)));
    }
}

TEST_CASE_FIXTURE(FileMovie, "an encrypted file that lost data is refused and left alone") {
    const std::string whole = Fixture("text.cbc");
    const std::string trailer = whole.substr(whole.size() - TrailerSize);
    std::vector<std::string> damaged;
    // The trailer still promises 43 bytes of text. Cuts to 43 up to 47 bytes have that many, yet
    // their last block is incomplete and they must be refused as well.
    for (std::size_t length = 0; length < whole.size() - TrailerSize; ++length)
        damaged.push_back(whole.substr(0, length) + trailer);
    damaged.push_back(whole);
    // The length becomes 2^64 - 1, which wraps to 0 when it is rounded up to a block in 64 bits.
    damaged.back().replace(whole.size() - TrailerSize + PlainLengthOffset, 8, 8, '\xFF');

    put("b.bin", "precious");
    for (const std::string& bytes : damaged) {
        CAPTURE(bytes.size());
        put("a.bin", bytes);
        CHECK(call("kfDecryptBF", "@a.bin", Key) == 0);
        CHECK(call("kfDecryptBF", "@a.bin", Key, "@b.bin") == 0);
        CHECK(call("kfReadFileBF", "@a.bin", Key) == "");
        CHECK(result() == 2);
        CHECK(contents("a.bin") == bytes);
    }
    CHECK(contents("b.bin") == "precious");
}
