// Every library reads the names that it writes, and the other libraries read them too.

#include <windows.h>

#include <optional>
#include <tuple>

#include "standin_host/system_md5.h"
#include "tests/support/devices.h"
#include "tests/support/import_patch.h"
#include "tests/support/test_movie.h"

namespace {

constexpr char Key[] = "sixteen byte key";

// Past the plain form's limit on a path, and past the 260 characters of the narrow functions.
constexpr std::size_t LongPathLength = 600;
constexpr std::size_t FolderNameLength = 100;

struct NamesMovie : TestMovie {
    NamesMovie() : TestMovie("Tamberlo") {
        Load("KessFile");
        Load("vexoMD5");
    }

    Value binary(const std::string& bytes) const {
        const Value made = tamberlo.call("CreateWrapper", Symbol("Binary"));
        made.set("String", bytes);
        return made;
    }

    // The path of a file of exactly `length` characters in folders that exist.
    std::string longPath(std::size_t length) const {
        std::string folder = path();
        while (folder.size() + 2 * (FolderNameLength + 1) < length) {
            folder += std::string(FolderNameLength, 'd') + '\\';
            const std::wstring made = L"\\\\?\\" + std::filesystem::path(folder).wstring();
            REQUIRE(CreateDirectoryW(made.c_str(), nullptr));
        }
        return folder + std::string(length - folder.size() - 4, 'f') + ".bin";
    }

    const Value tamberlo = xtra("Tamberlo");
    const Value md5 = xtra("vexoMD5").call("new");
};

std::wstring FromUtf8(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
}

// The volume and the index of the file at a path in UTF-8: a file that took another's place has
// an index of its own, and one written in place keeps the old one.
std::optional<std::tuple<DWORD, DWORD, DWORD>> IdentityOf(const std::string& path) {
    const HANDLE file = CreateFileW(FromUtf8(path).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information;
    const bool known =
        file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return std::tuple(information.dwVolumeSerialNumber, information.nFileIndexHigh,
                      information.nFileIndexLow);
}

// A path in UTF-8 as the narrow functions of Windows take it, which vexoMD5 passes on unchanged.
std::string InSystemCodePage(const std::string& path) {
    const std::wstring wide = FromUtf8(path);
    std::string narrow(
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow.data(), narrow.size(), nullptr,
                        nullptr);
    narrow.pop_back();
    return narrow;
}

void CheckNoFailure(const Value& wrapper) {
    CHECK(wrapper.get("Failed") == 0);
    CHECK(wrapper.get("LastErrorCode") == 0);
}

}  // namespace

TEST_CASE_FIXTURE(NamesMovie,
                  "a long name that WriteToFile writes is read, appended to and digested") {
    const std::string plain = longPath(LongPathLength);
    REQUIRE(plain.size() == LongPathLength);
    // The long form keeps a dot at the end of a name, which makes it a file of its own. The device
    // namespace takes a path of any length as it is: here one of another file, of 600 characters.
    const std::pair<std::string, std::string> files[] = {
        {plain, "abc"},
        {"\\\\?\\" + plain + ".", "dot"},
        {"\\\\.\\" + plain.substr(0, plain.size() - 8) + ".dev", "dev"}};
    for (const auto& [name, bytes] : files) {
        CAPTURE(name.size());
        const Value written = binary(bytes);
        CHECK(written.call("WriteToFile", name) == 3);
        CheckNoFailure(written);

        const Value read = binary("");
        CHECK(read.call("ReadFromFile", name) == 3);
        CheckNoFailure(read);
        CHECK(read.get("String") == bytes);
        CHECK(read.call("ReadFromFile", name, -2) == 2);
        CHECK(read.get("String") == bytes.substr(1));

        CHECK(written.call("AppendToFile", name) == 3);
        CheckNoFailure(written);
        CHECK(written.call("AppendToFile", name, -3) == 3);
        CheckNoFailure(written);
        CHECK(call("kfReadFile", name) == bytes + bytes);
        CHECK(md5.call("getFileMD5", name) == SystemMd5(bytes + bytes));
        CHECK(md5.call("getLastError") == 0);
    }
    CHECK(call("kfReadFile", plain) == "abcabc");
}

TEST_CASE_FIXTURE(NamesMovie,
                  "a long name is saved safely where plain paths stop at 260 characters") {
    // As Windows refuses them to a process that has not asked for long paths.
    const auto limited =
        PATCH_IMPORT(Load("Tamberlo").Module(), CreateFileW, [](const wchar_t* name, auto... rest) {
            const std::wstring_view path = name;
            if (path.size() >= MAX_PATH && !path.starts_with(L"\\\\")) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            return CreateFileW(name, rest...);
        });
    const std::string name = longPath(LongPathLength);
    const Value bytes = binary("abc");
    for (int save = 0; save < 2; ++save) {
        const auto before = IdentityOf(name);
        CHECK(bytes.call("WriteToFile", name) == 3);
        CheckNoFailure(bytes);
        CHECK(IdentityOf(name) != before);
    }
    CHECK(bytes.call("AppendToFile", name) == 3);
    CHECK(bytes.call("ReadFromFile", name) == 6);
    CheckNoFailure(bytes);
    CHECK(bytes.get("String") == "abcabc");
}

TEST_CASE_FIXTURE(NamesMovie, "a name of a device that opens a file is a file to every library") {
    if (!MakesFilesOfSuperscriptDevices()) {
        MESSAGE("skipped: this system takes COM\u00B9 for a device");
        return;
    }
    const std::string name = path("COM\u00B9.txt");
    // Each save puts a new file in the old one's place, which only the safe save does.
    const auto checkSaved = [&](const auto& before) {
        CHECK(IdentityOf(name) != before);
        CHECK(std::ranges::none_of(names(),
                                   [](const std::string& file) { return file.ends_with(".tmp"); }));
    };
    const struct {
        const char* writer;
        std::vector<Value> args;
        const char* reader;
        std::vector<Value> readArgs;
        Value held;
    } saves[] = {
        {"kfWriteFile", {"text"}, "kfReadFile", {}, "text"},
        {"kfWriteFile", {"keyed", Key}, "kfReadFile", {Key}, "keyed"},
        {"kfWriteFileUTF8", {"utf-8"}, "kfReadFileUTF8", {}, "utf-8"},
        {"kfWriteFileUTF16", {"utf-16"}, "kfReadFileUTF16", {}, "utf-16"},
        {"kfWriteBinFile", {List(1, 2)}, "kfReadBinFile", {}, List(1, 2)},
        {"kfWriteList", {List(1, "two")}, "kfReadList", {}, List(1, "two")},
        {"kfWriteFileBF", {"enciphered", Key}, "kfReadFileBF", {Key}, "enciphered"},
    };
    for (const auto& save : saves) {
        CAPTURE(std::string(save.writer));
        const auto before = IdentityOf(name);
        std::vector<Value> args = save.args;
        args.insert(args.begin(), name);
        CHECK(apply(save.writer, args) == 0);
        checkSaved(before);
        args = save.readArgs;
        args.insert(args.begin(), name);
        CHECK(apply(save.reader, args) == save.held);
        CHECK(call("kfFileResult") == 0);
    }
    CHECK(call("kfIsEncryptedBF", name) == 1);

    // The cipher functions, in place and into a target, with the file as source and as target.
    put("plain.txt", "text");
    for (const std::vector<Value>& args :
         {std::vector<Value>{"@plain.txt", Key, name}, {name, Key}}) {
        const auto before = IdentityOf(name);
        CHECK(apply("kfEncryptBF", args) == 1);
        checkSaved(before);
    }
    CHECK(call("kfDecryptBF", name, Key) == 1);
    CHECK(call("kfDecryptBF", name, Key, "@back.txt") == 1);
    CHECK(contents("back.txt") == "text");

    // Writers in place, which change the file where it lies.
    CHECK(call("kfWriteFile", name, "b") == 0);
    CHECK(call("kfAppendFile", name, "c") == 0);
    CHECK(call("kfInsertFile", name, "a") == 0);
    CHECK(call("kfAppendBinFile", name, List(100)) == 0);
    CHECK(call("kfInsertBinFile", name, List(62)) == 0);
    const Value file = call("kfGetFile", name, "w");
    CHECK(call("kfReadLine", file) == ">abcd");
    CHECK(call("kfWriteText", file, "e") == 1);
    call("kfCloseFile", file);
    CHECK(call("kfReadFile", name) == ">abcde");

    // The Binary wrapper and vexoMD5.
    const Value bytes = binary("");
    CHECK(bytes.call("ReadFromFile", name) == 6);
    CheckNoFailure(bytes);
    CHECK(bytes.get("String") == ">abcde");
    const auto before = IdentityOf(name);
    CHECK(bytes.call("WriteToFile", name) == 6);
    CheckNoFailure(bytes);
    checkSaved(before);
    CHECK(bytes.call("AppendToFile", name) == 6);
    CheckNoFailure(bytes);
    CHECK(md5.call("getFileMD5", InSystemCodePage(name)) == SystemMd5(">abcde>abcde"));
    CHECK(md5.call("getLastError") == 0);
    CHECK(contents("COM\u00B9.txt") == ">abcde>abcde");
}
