// KessFile's cipher functions in place and the Binary wrapper's writer in place at one file, in two
// processes: an append that opens the file as the cipher function renames keeps what it wrote.

#include <fstream>

#include "standin_host/noise.h"
#include "tests/support/full_volume.h"
#include "tests/support/import_patch.h"
#include "tests/support/test_movie.h"
#include "tests/support/test_process.h"

namespace {

constexpr char Key[] = "sixteen byte key";
constexpr char Appended[] = "appended";
const std::string FirstContent = Noise(1000);
// How long a rename lets a writer that has opened the file go on, which it takes only if it does
// not stop for the rename.
constexpr DWORD WritingTime = 150;

// The file, and where the other side says what it answered.
constexpr char AppendingSide[] = "the append that comes as a cipher function renames";
constexpr char RaceTarget[] = "APPEND_RACE_TARGET";
constexpr char RaceAnswer[] = "APPEND_RACE_ANSWER";
constexpr char RaceStart[] = "APPEND_RACE_START";
constexpr char RaceDone[] = "APPEND_RACE_DONE";

struct RacingMovie : TestMovie {
    RacingMovie() : TestMovie("Tamberlo") {}

    // The bytes that the Binary wrapper appends.
    Value Append(const std::string& file) const {
        const Value bytes = tamberlo.call("CreateWrapper", Symbol("Binary"));
        bytes.set("String", Appended);
        return bytes.call("AppendToFile", file);
    }

    std::string Encrypted(const std::string& bytes) {
        put("alone.bin", bytes);
        REQUIRE(call("kfEncryptBF", path("alone.bin"), Key) == 1);
        return contents("alone.bin");
    }

    Library& kessFile = Load("KessFile");
    const Value tamberlo = xtra("Tamberlo");
};

}  // namespace

// Run only as the other process of the test below.
TEST_CASE_FIXTURE(RacingMovie,
                  "the append that comes as a cipher function renames" * doctest::skip()) {
    const Signal renaming(Setting(RaceStart)), done(Setting(RaceDone));
    REQUIRE(renaming.Wait());
    std::ofstream(Setting(RaceAnswer)) << Append(Setting(RaceTarget)).integer();
    done.Set();
}

TEST_CASE_FIXTURE(RacingMovie,
                  "the Binary wrapper's append that comes as a cipher function renames stays") {
    std::filesystem::create_directory(path("race"));
    const std::string target = path("race\\shared.bin");
    const std::string id = std::to_string(GetCurrentProcessId());
    const Signal renaming(RaceStart + id), done(RaceDone + id);
    const TestProcess other(AppendingSide, {{RaceTarget, target},
                                            {RaceAnswer, path("answer")},
                                            {RaceStart, RaceStart + id},
                                            {RaceDone, RaceDone + id}});
    put("race\\shared.bin", FirstContent);
    bool heard = false;
    Value ciphered;
    {
        // The append comes once the source is let go for the rename.
        const auto renames = PATCH_IMPORT(kessFile.Module(), MoveFileExW, [&](auto... args) {
            renaming.Set();
            heard = done.Wait(other.Handle(), WritingTime);
            return MoveFileExW(args...);
        });
        ciphered = call("kfEncryptBF", target, Key);
    }
    REQUIRE((heard || done.Wait(other.Handle())));
    // An append that comes as late as the rename may find the file in use, and writes nothing.
    const bool appended = contents("answer") == std::to_string(std::size(Appended) - 1);
    CHECK((appended || contents("answer") == "0"));

    // Each that did its work did it once, in one order or the other.
    std::vector outcomes = {appended ? FirstContent + Appended : FirstContent};
    if (ciphered == 1)
        outcomes = appended ? std::vector{Encrypted(FirstContent) + Appended,
                                          Encrypted(FirstContent + Appended)}
                            : std::vector{Encrypted(FirstContent)};
    CAPTURE(ciphered.integer());
    CAPTURE(appended);
    CHECK(std::ranges::count(outcomes, contents("race\\shared.bin")) > 0);
    CHECK(FilesIn(path("race")) == std::vector<std::string>{"shared.bin"});
    CHECK(other.Succeeded());
}
