// Two processes at one file. A cipher function in place holds its source from its first read to its
// last step, so that another cipher function, or a save, meets it and answers as for a file in use;
// a writer that comes as it renames keeps what it writes.

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include "tests/file_io/movie.h"
#include "tests/support/full_volume.h"
#include "tests/support/import_patch.h"
#include "tests/support/test_process.h"

namespace {

enum Operation { Encrypt, Decrypt, Save };

// Large enough that the two sides overlap, and no whole number of cipher blocks, so that a content
// without a layer is never deciphered.
constexpr std::size_t ContentSize = (1 << 20) + 5;
const std::string FirstContent = Noise(ContentSize);
const std::string SavedContent(ContentSize + 2, 's');

constexpr int Trials = 12;
constexpr int MostLayers = 3;

// What the other side does, the file, and where it says what it answered.
constexpr char RaceSide[] = "the other side of a race in place";
constexpr char RaceOperation[] = "CIPHER_RACE_OPERATION";
constexpr char RaceTarget[] = "CIPHER_RACE_TARGET";
constexpr char RaceAnswer[] = "CIPHER_RACE_ANSWER";
constexpr char RaceStart[] = "CIPHER_RACE_START";
constexpr char RaceDone[] = "CIPHER_RACE_DONE";

Value Run(FileMovie& movie, Operation operation, const std::string& file) {
    switch (operation) {
    case Encrypt:
        return movie.call("kfEncryptBF", file, Key);
    case Decrypt:
        return movie.call("kfDecryptBF", file, Key);
    case Save:
        return movie.call("kfWriteFile", file, SavedContent);
    }
    return Value();
}

// Whether the operation says that it did its work: otherwise it found the file in use.
std::optional<bool> Succeeded(Operation operation, std::int32_t answer) {
    if (operation == Save)
        return answer == 0                  ? std::optional(true)
               : answer == 3 || answer == 4 ? std::optional(false)
                                            : std::nullopt;
    return answer == 1 ? std::optional(true) : answer == 0 ? std::optional(false) : std::nullopt;
}

// How long a side waits after the start, in milliseconds, so that either may come first.
enum Place { Here, There };
DWORD DelayOf(int trial, Place side) {
    constexpr DWORD Delays[][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}};
    return Delays[trial % std::size(Delays)][side];
}

// What the file holds: a whole content under layers of encryption.
struct Layered {
    bool saved;  // the content that the save writes, else the first one
    int layers;

    bool operator==(const Layered&) const = default;
};

// What an operation that did its work made of the content; none where it could not have done it.
std::optional<Layered> After(Operation operation, std::optional<Layered> content) {
    if (!content)
        return std::nullopt;
    switch (operation) {
    case Encrypt:
        return Layered{content->saved, content->layers + 1};
    case Decrypt:
        return content->layers > 0 ? std::optional(Layered{content->saved, content->layers - 1})
                                   : std::nullopt;
    case Save:
        return Layered{true, 0};
    }
    return std::nullopt;
}

// The writers that write a file where it lies, through an open of their own.
enum Writer { AppendText, InsertText, AppendBytes, InsertBytes, WriteAtNumber };

constexpr char WrittenText[] = "WRITTEN!";
constexpr Operation Ciphers[] = {Encrypt, Decrypt};
// How long a rename lets a writer that has opened the file go on, which it takes only if it does
// not stop for the rename.
constexpr DWORD WritingTime = 150;
constexpr char WriterSide[] = "the writer that comes as a cipher function renames";

// 0 where the writer wrote, as its code says.
Value Write(FileMovie& movie, Writer writer, const std::string& file) {
    switch (writer) {
    case AppendText:
        return movie.call("kfAppendFile", file, WrittenText);
    case InsertText:
        return movie.call("kfInsertFile", file, WrittenText);
    case AppendBytes:
        return movie.call("kfAppendBinFile", file, List(1, 2, 3));
    case InsertBytes:
        return movie.call("kfInsertBinFile", file, List(1, 2, 3));
    case WriteAtNumber: {
        const Value number = movie.call("kfGetFile", file, "rw");
        if (number.integer() == 0)
            return movie.result();
        const bool written = movie.call("kfWriteText", number, WrittenText).integer() == 1;
        movie.call("kfCloseFile", number);
        return written ? 0 : 4;
    }
    }
    return Value();
}

// As long as it lives, writers in place take it that another process's writer is between letting
// go of a file and its rename, and look for the file's turn.
class AnotherLettingGo {
public:
    AnotherLettingGo()
        : mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                     L"Local\\file-renames-letting-go")),
          count(static_cast<LONG*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG)))) {
        REQUIRE(count != nullptr);
        InterlockedIncrement(count);
    }
    AnotherLettingGo(const AnotherLettingGo&) = delete;
    AnotherLettingGo& operator=(const AnotherLettingGo&) = delete;
    ~AnotherLettingGo() {
        InterlockedDecrement(count);
        UnmapViewOfFile(count);
        CloseHandle(mapping);
    }

private:
    HANDLE mapping;
    LONG* count;
};

struct RacingMovie : FileMovie {
    RacingMovie() {
        std::filesystem::create_directory(path("race"));
        for (const bool saved : {false, true}) {
            put("layers", saved ? SavedContent : FirstContent);
            for (int layers = 0; layers <= MostLayers; ++layers) {
                if (layers > 0)
                    REQUIRE(call("kfEncryptBF", "@layers", Key) == 1);
                layered[saved][layers] = contents("layers");
            }
        }
        std::filesystem::remove(path("layers"));
    }

    // The layering that the file holds, if it holds one.
    std::optional<Layered> Peeled(const std::string& bytes) const {
        for (const bool saved : {false, true}) {
            for (int layers = 0; layers <= MostLayers; ++layers) {
                if (bytes == layered[saved][layers])
                    return Layered{saved, layers};
            }
        }
        return std::nullopt;
    }

    // Runs `mine` here and `theirs` in another process at the same moment, many times, each time
    // on the file as `start`.
    void Race(Operation mine, Operation theirs, Layered start) {
        const std::string target = path("race\\shared.bin");
        const std::string id = std::to_string(GetCurrentProcessId());
        const Signal started(RaceStart + id), done(RaceDone + id);
        const TestProcess other(RaceSide, {{RaceOperation, std::to_string(theirs)},
                                           {RaceTarget, target},
                                           {RaceAnswer, path("answer")},
                                           {RaceStart, RaceStart + id},
                                           {RaceDone, RaceDone + id}});
        for (int trial = 0; trial < Trials; ++trial) {
            CAPTURE(trial);
            put("race\\shared.bin", layered[start.saved][start.layers]);
            started.Set();
            Sleep(DelayOf(trial, Here));
            const std::optional myWork = Succeeded(mine, Run(*this, mine, target).integer());
            REQUIRE(done.Wait(other.Handle()));
            const std::optional theirWork = Succeeded(theirs, std::stoi(contents("answer")));
            REQUIRE(myWork);
            REQUIRE(theirWork);

            // Each that did its work did it once, on a whole content, in one order or the other.
            std::vector<std::optional<Layered>> outcomes;
            const auto apply = [](bool worked, Operation operation,
                                  std::optional<Layered> content) {
                return worked ? After(operation, content) : content;
            };
            outcomes.push_back(apply(*theirWork, theirs, apply(*myWork, mine, start)));
            outcomes.push_back(apply(*myWork, mine, apply(*theirWork, theirs, start)));
            std::erase(outcomes, std::nullopt);
            const std::optional found = Peeled(contents("race\\shared.bin"));
            CAPTURE(*myWork);
            CAPTURE(*theirWork);
            CAPTURE(std::filesystem::file_size(target));
            CHECK(found);
            CHECK(std::ranges::count(outcomes, found) > 0);
            CHECK(FilesIn(path("race")) == std::vector<std::string>{"shared.bin"});
        }
        CHECK(other.Succeeded());
    }

    // What `operation` alone makes of the bytes, if it does its work.
    std::optional<std::string> Alone(const std::function<bool(const std::string&)>& operation,
                                     const std::string& bytes) {
        put("alone.bin", bytes);
        return operation(path("alone.bin")) ? std::optional(contents("alone.bin")) : std::nullopt;
    }

    std::string layered[2][MostLayers + 1];
};

}  // namespace

// Run only as the other process of the test below.
TEST_CASE_FIXTURE(FileMovie, "the other side of a race in place" * doctest::skip()) {
    const auto operation = static_cast<Operation>(std::stoi(Setting(RaceOperation)));
    const Signal started(Setting(RaceStart)), done(Setting(RaceDone));
    for (int trial = 0; trial < Trials; ++trial) {
        REQUIRE(started.Wait());
        Sleep(DelayOf(trial, There));
        const Value answer = Run(*this, operation, Setting(RaceTarget));
        std::ofstream(Setting(RaceAnswer)) << answer.integer();
        done.Set();
    }
}

// Run only as the other process of the test below.
TEST_CASE_FIXTURE(FileMovie,
                  "the writer that comes as a cipher function renames" * doctest::skip()) {
    const auto writer = static_cast<Writer>(std::stoi(Setting(RaceOperation)));
    const Signal renaming(Setting(RaceStart)), done(Setting(RaceDone));
    for ([[maybe_unused]] const Operation cipher : Ciphers) {
        REQUIRE(renaming.Wait());
        std::ofstream(Setting(RaceAnswer)) << Write(*this, writer, Setting(RaceTarget)).integer();
        done.Set();
    }
}

// A writer in place that opens the file after a cipher function let go of it, for its rename,
// keeps what it wrote: the rename meets that open and is refused.
TEST_CASE_FIXTURE(RacingMovie, "a writer in place that comes as a cipher function renames") {
    const std::string target = path("race\\shared.bin");
    const std::string id = std::to_string(GetCurrentProcessId());
    for (const Writer writer : {AppendText, InsertText, AppendBytes, InsertBytes, WriteAtNumber}) {
        CAPTURE(writer);
        const Signal renaming(RaceStart + id), done(RaceDone + id);
        const TestProcess other(WriterSide, {{RaceOperation, std::to_string(writer)},
                                             {RaceTarget, target},
                                             {RaceAnswer, path("answer")},
                                             {RaceStart, RaceStart + id},
                                             {RaceDone, RaceDone + id}});
        const auto written = [&](const std::string& file) {
            return Write(*this, writer, file).integer() == 0;
        };
        for (const Operation cipher : Ciphers) {
            CAPTURE(cipher);
            const auto ciphered = [&](const std::string& file) {
                return Succeeded(cipher, Run(*this, cipher, file).integer()) == true;
            };
            const std::string start = layered[false][cipher == Decrypt];
            put("race\\shared.bin", start);
            std::optional<bool> myWork;
            bool heard = false;
            {
                // The writer comes once the source is let go for the rename.
                const auto renames = PATCH_IMPORT(library.Module(), MoveFileExW, [&](auto... args) {
                    renaming.Set();
                    heard = done.Wait(other.Handle(), WritingTime);
                    return MoveFileExW(args...);
                });
                myWork = Succeeded(cipher, Run(*this, cipher, target).integer());
            }
            REQUIRE((heard || done.Wait(other.Handle())));
            // A writer answers as a save does; one that comes as late as the rename may find the
            // file in use.
            const std::optional theirWork = Succeeded(Save, std::stoi(contents("answer")));
            REQUIRE(myWork);
            REQUIRE(theirWork);

            // Each that did its work did it once, in one order or the other.
            const auto apply = [&](bool worked, const auto& operation,
                                   const std::optional<std::string>& bytes) {
                return worked && bytes ? Alone(operation, *bytes) : bytes;
            };
            std::vector outcomes = {apply(*theirWork, written, apply(*myWork, ciphered, start)),
                                    apply(*myWork, ciphered, apply(*theirWork, written, start))};
            std::erase(outcomes, std::nullopt);
            CAPTURE(*myWork);
            CAPTURE(*theirWork);
            CAPTURE(std::filesystem::file_size(target));
            CHECK(std::ranges::count(outcomes, contents("race\\shared.bin")) > 0);
            CHECK(FilesIn(path("race")) == std::vector<std::string>{"shared.bin"});
        }
        CHECK(other.Succeeded());
    }
}

TEST_CASE_FIXTURE(RacingMovie, "two processes at one file in place leave whole layers") {
    const struct {
        Operation mine, theirs;
        Layered start;
    } races[] = {
        {Encrypt, Encrypt, {false, 0}}, {Decrypt, Decrypt, {false, 2}},
        {Encrypt, Decrypt, {false, 1}}, {Decrypt, Encrypt, {false, 1}},
        {Encrypt, Save, {false, 0}},    {Save, Decrypt, {false, 1}},
    };
    for (const auto& race : races) {
        CAPTURE(race.mine);
        CAPTURE(race.theirs);
        Race(race.mine, race.theirs, race.start);
    }
}

// Where the turn at renames into a file cannot be had, as when another program has taken its name,
// or does not come: a cipher function in place leaves the file as it was and answers 0, for its
// content made from the old one could otherwise land over a save; the turn never refuses a save.
TEST_CASE_FIXTURE(RacingMovie, "a cipher function in place renames only in its turn") {
    std::filesystem::create_directory(path("turn"));
    const std::string file = path("turn\\shared.bin");
    const struct {
        std::string failing;
        int firstFailingWait;  // none where there is no turn at all
        bool renameRefused;
    } failures[] = {
        {"no turn can be had", 0, false},
        {"the wait as it takes hold of the file", 1, false},
        {"the wait for the rename", 2, false},
        {"the wait as it takes hold again after a refused rename", 3, true},
    };
    for (const auto& failure : failures) {
        CAPTURE(failure.failing);
        int waits = 0;
        const auto turns = PATCH_IMPORT(library.Module(), CreateMutexW, [&](auto... args) {
            if (failure.firstFailingWait > 0)
                return CreateMutexW(args...);
            SetLastError(ERROR_INVALID_HANDLE);
            return HANDLE{};
        });
        // Another has the turn's mutex whenever the call looks for it, so that each wait-out waits.
        const AnotherLettingGo lettingGo;
        const auto others =
            PATCH_IMPORT(library.Module(), OpenMutexW, [&](DWORD, BOOL, const wchar_t* name) {
                if (failure.firstFailingWait > 0)
                    return CreateMutexW(nullptr, FALSE, name);
                SetLastError(ERROR_INVALID_HANDLE);
                return HANDLE{};
            });
        const auto waiting =
            PATCH_IMPORT(library.Module(), WaitForSingleObject, [&](HANDLE turn, DWORD patience) {
                return ++waits >= failure.firstFailingWait ? DWORD{WAIT_TIMEOUT}
                                                           : WaitForSingleObject(turn, patience);
            });
        const auto renames = PATCH_IMPORT(library.Module(), MoveFileExW, [&](auto... args) {
            if (!failure.renameRefused)
                return MoveFileExW(args...);
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        });
        for (const Operation cipher : Ciphers) {
            CAPTURE(cipher);
            const std::string& start = layered[false][cipher == Decrypt];
            put("turn\\shared.bin", start);
            waits = 0;
            CHECK(Run(*this, cipher, file) == 0);
            CHECK(contents("turn\\shared.bin") == start);
            CHECK(FilesIn(path("turn")) == std::vector<std::string>{"shared.bin"});
        }
        waits = 0;
        CHECK(Run(*this, Save, file) == 0);
        CHECK(contents("turn\\shared.bin") == SavedContent);
        waits = 0;
        CHECK(Write(*this, AppendText, file) == 0);
        CHECK(contents("turn\\shared.bin") == SavedContent + WrittenText);
    }
}

// However often one call waits for turns, all its waits end by the time that the first may take.
TEST_CASE_FIXTURE(FileMovie, "the waits of one call for turns end within one patience") {
    const std::string file = path("waits.bin");
    put("waits.bin", FirstContent);
    struct Wait {
        DWORD from;
        DWORD patience;
    };
    std::vector<Wait> waits;
    DWORD now = GetTickCount();
    const auto clock = PATCH_IMPORT(library.Module(), GetTickCount, [&] { return now; });
    // Another has the turn's mutex whenever the call looks for it, so that each wait-out waits.
    const AnotherLettingGo lettingGo;
    const auto others = PATCH_IMPORT(
        library.Module(), OpenMutexW,
        [](DWORD, BOOL, const wchar_t* name) { return CreateMutexW(nullptr, FALSE, name); });
    // Each turn comes at the last moment that its wait may take.
    const auto waiting =
        PATCH_IMPORT(library.Module(), WaitForSingleObject, [&](HANDLE turn, DWORD patience) {
            waits.push_back({now, patience});
            now += patience > 0 ? patience - 1 : 0;
            return WaitForSingleObject(turn, 0);
        });
    // Every rename is refused, so that each writes in place after waiting again.
    const auto refused = PATCH_IMPORT(library.Module(), MoveFileExW, [](auto...) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    });
    const struct {
        Operation operation;
        std::int32_t answer;
    } calls[] = {{Encrypt, 1}, {Decrypt, 1}, {Save, 0}};
    for (const auto& [operation, answer] : calls) {
        CAPTURE(operation);
        waits.clear();
        CHECK(Run(*this, operation, file) == answer);
        REQUIRE(waits.size() >= 2);
        for (const Wait& wait : waits)
            CHECK(wait.from - waits[0].from + wait.patience <= waits[0].patience);
    }
}

// The patience of a call is spent only in its waits for turns: a call that has written for longer
// than the whole patience still waits out a turn that another holds as it comes to its rename, and
// renames only in that turn.
TEST_CASE_FIXTURE(FileMovie, "a call's patience is spent only in its waits for turns") {
    const std::string file = path("slow.bin");
    // Longer than the whole patience, and how long another holds each turn that the call waits for.
    constexpr DWORD SlowWriting = 5'200;
    constexpr DWORD HeldTime = 1'000;
    DWORD now = GetTickCount();
    bool written = false;
    bool inTurn = false;
    int renamesOutOfTurn = 0;
    const auto clock = PATCH_IMPORT(library.Module(), GetTickCount, [&] { return now; });
    const auto slow = PATCH_IMPORT(library.Module(), WriteFile, [&](auto... args) {
        if (!std::exchange(written, true))
            now += SlowWriting;
        return WriteFile(args...);
    });
    const auto waiting =
        PATCH_IMPORT(library.Module(), WaitForSingleObject, [&](HANDLE turn, DWORD patience) {
            inTurn = patience >= HeldTime;
            now += std::min(patience, HeldTime);
            return inTurn ? WaitForSingleObject(turn, 0) : DWORD{WAIT_TIMEOUT};
        });
    const auto renames = PATCH_IMPORT(library.Module(), MoveFileExW, [&](auto... args) {
        renamesOutOfTurn += !inTurn;
        return MoveFileExW(args...);
    });
    const struct {
        Operation operation;
        std::int32_t answer;
    } calls[] = {{Encrypt, 1}, {Decrypt, 1}, {Save, 0}};
    put("slow.bin", FirstContent);
    for (const auto& [operation, answer] : calls) {
        CAPTURE(operation);
        written = false;
        renamesOutOfTurn = 0;
        CHECK(Run(*this, operation, file) == answer);
        CHECK(renamesOutOfTurn == 0);
    }
    CHECK(contents("slow.bin") == SavedContent);
}
