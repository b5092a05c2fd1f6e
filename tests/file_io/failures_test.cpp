// Every function with the n-th host allocation, or the n-th call of Windows, failing.

#include <filesystem>
#include <optional>

#include "file_io/formats/lingo_values.h"
#include "tests/file_io/movie.h"
#include "tests/support/import_patch.h"

namespace {

// A check of the work takes exactly a bool, or an answer that is empty on failure, and a check of
// the host's answer exactly its HRESULT: the other kind would convert and read inverted, so it
// does not build.
template <class Condition>
concept CheckedAsCondition = requires(Condition condition) {
    // The expression is only tested for whether it compiles; nothing is called.
    Require(condition, FileResultReadFailed);
};
template <class Condition>
concept TakenAsWritten = requires(Condition condition) {
    WriteResult(condition);
};
template <class Answer>
concept CheckedAsHostAnswer = requires(Answer answer) {
    RequireMade(answer);
    RequireRead(answer);
};
// S_OK is 0, so taken as a condition, a host's success would read as a failure. An optional that
// holds 0 still counts as true.
static_assert(CheckedAsCondition<bool> && CheckedAsCondition<std::optional<int>> &&
              !CheckedAsCondition<HRESULT> && !CheckedAsCondition<BOOL> &&
              !CheckedAsCondition<HANDLE>);
static_assert(TakenAsWritten<bool> && !TakenAsWritten<HRESULT> && !TakenAsWritten<BOOL>);
// In the other direction, false would turn into 0, which is S_OK, and a failure would pass.
static_assert(CheckedAsHostAnswer<HRESULT> && !CheckedAsHostAnswer<bool> &&
              !CheckedAsHostAnswer<BOOL>);

// What a failure may do to the file.
enum Promise { LeavesFile, MayChangeFile };

// Whether the file has a second name, which keeps a writer from replacing it.
enum Names { OneName, TwoNames };

// One call to be swept: what it is given, what the file holds before, and how a failure shows in
// its answer.
struct Case {
    const char* function;
    // After the name of the file, or its number for a function that takes one.
    std::vector<Value> args;
    std::string before;
    // What the function answers when it fails; none for those that leave it to kfFileResult.
    std::vector<Value> failures;
    // The stricter promise is the default. The rows that give it up write at the pointer of an
    // open file, where part of the data may already be in place.
    Promise promise = LeavesFile;
    Names names = OneName;
};

// All that one run leaves behind. A disturbed run is compared with an undisturbed one field by
// field, and with the contents from before if it failed.
struct Observed {
    HRESULT code;
    Value answer;
    Value recorded;
    std::string file;
    std::string target;
    // Files in the folder beside those of the test.
    std::vector<std::string> strays;
};

const std::string TargetBefore = "the old target";

struct SweepMovie : FileMovie {
    using FileMovie::FileMovie;

    // `disturb` runs the statement and tells whether its n-th occasion to fail came.
    using Disturbance = std::function<bool(int n, const std::function<void()>& statement)>;

    // Runs each case once undisturbed and then with its first, second, third occasion failing,
    // until a run ends in which the n-th did not come. With 3 occasions there are 4 disturbed
    // runs, and the last of them meets no failure and ends the loop. A run must either match the
    // undisturbed one or report its failure.
    void sweep(const Disturbance& disturb) {
        int failures = 0;
        for (const Case& row : cases()) {
            CAPTURE(std::string(row.function));
            const Observed sound = run(row, [](const auto& statement) { statement(); });
            // The comparisons below mean nothing if the case does not work undisturbed, so the
            // test stops here.
            REQUIRE(sound.code == S_OK);
            REQUIRE(!hasFailed(row, sound));
            CHECK(sound.strays.empty());

            // Starts as true only to enter the loop; each run sets it anew.
            bool disturbed = true;
            for (int n = 1; disturbed; ++n) {
                CAPTURE(n);
                const Observed seen =
                    run(row, [&](const auto& statement) { disturbed = disturb(n, statement); });
                // Either the occasion never came or the function found another way, such as
                // writing in pieces when it gets no block. Both must give the same answer and the
                // same files.
                if (!hasFailed(row, seen)) {
                    CHECK((seen.answer == sound.answer));
                    CHECK((seen.file == sound.file && seen.target == sound.target));
                    continue;
                }
                ++failures;
                // A failure in a run where nothing was made to fail would mean that an earlier run
                // left something behind.
                CHECK(disturbed);
                CHECK(seen.strays.empty());
                if (row.promise == LeavesFile)
                    CHECK((seen.file == row.before && seen.target == TargetBefore));
            }
        }
        // If no run failed, the disturbance never reached the library and the sweep proved
        // nothing.
        CHECK(failures > 0);
    }

    std::vector<Case> cases() {
        // The size is above 128 KiB, so the data does not fit one piece of that size, and it is
        // one byte more than 17,500 blocks, so the last block needs padding.
        const std::string large = Noise(140'001);
        put("large", large);
        call("kfEncryptBF", "@large", Key);
        const std::string encrypted = contents("large");
        const std::string longLine = std::string(40'000, 'x') + "\r\nrest";
        // A writer may answer with any of these codes, depending on which step failed.
        const std::vector<Value> codes = {2, 3, 4, 6};
        // Rows without failure answers are judged by the recorded result. A target of "@file"
        // names the source itself, so that work is done in place. The first 140,000 bytes of the
        // large file are whole blocks without a trailer, which kfDecryptBF takes for keyed text.
        return {
            {"kfReadFile", {Key}, Fixture("text.ecb"), {}},
            {"kfReadFileUTF8", {}, "\xEF\xBB\xBFtext", {}},
            {"kfReadFileUTF16", {}, "t\0x\0"s, {}},
            {"kfReadFileBF", {Key}, Fixture("text.cbc"), {}},
            {"kfReadBinFile", {}, "bytes", {}},
            {"kfReadList", {Key}, Fixture("v4-keyed.list"), {}},
            {"kfReadList", {}, Fixture("v2.list"), {}},
            {"kfWriteFile", {"text", Key}, "old", codes},
            {"kfWriteFileUTF8", {"text"}, "old", codes},
            {"kfWriteFileUTF16", {"text"}, "old", codes},
            {"kfWriteFileBF", {"text", Key}, "old", codes},
            {"kfWriteBinFile", {List(1, 2)}, "old", codes},
            {"kfWriteList", {FixtureList(), Key}, "old", {4}},
            {"kfAppendFile", {"text"}, "old", codes},
            {"kfInsertFile", {"text"}, "the old text", codes},
            {"kfAppendBinFile", {List(1, 2)}, "old", codes},
            {"kfInsertBinFile", {List(1, 2)}, "old", codes},
            {"kfEncryptBF", {Key}, large, {0}},
            {"kfDecryptBF", {Key}, encrypted, {0}},
            {"kfDecryptBF", {Key}, large.substr(0, 140'000), {0}},
            {"kfEncryptBF", {Key, "@file"}, large, {0}},
            {"kfDecryptBF", {Key, "@file"}, encrypted, {0}},
            // Written in place, where only the function's own rollback keeps the file.
            {"kfEncryptBF", {Key}, large, {0}, LeavesFile, TwoNames},
            {"kfDecryptBF", {Key}, encrypted, {0}, LeavesFile, TwoNames},
            {"kfDecryptBF", {Key, "@file"}, large.substr(0, 140'000), {0}, LeavesFile, TwoNames},
            {"kfEncryptBF", {Key, "@target"}, "text", {0}},
            {"kfDecryptBF", {Key, "@target"}, Fixture("text.cbc"), {0}},
            {"kfReadText", {-1}, "text", {}},
            {"kfReadLine", {}, longLine, {}},
            {"kfReadChunk", {"\n"}, longLine, {}},
            {"kfSeekAfter", {"\n"}, longLine, {0}},
            {"kfReadBin", {3}, "bytes", {}},
            {"kfReadShort", {}, "bytes", {}},
            {"kfWriteText", {"text"}, "old", {0}, MayChangeFile},
            {"kfWriteLine", {"text"}, "old", {0}, MayChangeFile},
            {"kfWriteBin", {List(1, 2)}, "old", {0}, MayChangeFile},
            {"kfWriteLong", {1}, "old", {4}, MayChangeFile},
            {"kfInsertText", {"text"}, "the old text", {0}},
            {"kfInsertLine", {"text"}, "old", {0}},
            {"kfInsertBin", {List(1, 2)}, "old", {0}},
            {"kfInsertLong", {1}, "old", {4}},
        };
    }

    Observed run(const Case& row, const std::function<void(const std::function<void()>&)>& around) {
        // This relies on the order of the method table: functions after kfGetFile take a file
        // number, and those up to it take a name.
        const bool takesNumber =
            library.FindMethod(row.function)->selector > library.FindMethod("kfGetFile")->selector;
        // Both files are written anew, so nothing that an earlier run did to them carries over.
        put("file", row.before);
        put("target", TargetBefore);
        const std::wstring link = std::filesystem::path(path("link")).wstring();
        if (row.names == TwoNames)
            REQUIRE(CreateHardLinkW(
                link.c_str(), std::filesystem::path(path("file")).wstring().c_str(), nullptr));
        std::vector<Value> args = row.args;
        // The file is opened before the disturbance begins, so only the function itself meets the
        // failure.
        args.insert(args.begin(), takesNumber ? call("kfGetFile", "@file", "w") : "@file");
        // A 0 found afterwards must then have been recorded by the function itself.
        call("kfWriteByte", 0, 0);  // leaves a code that is not success

        Observed seen{};
        around([&] { seen.code = CODE_OF(seen.answer = apply(row.function, args)); });
        // This is read before kfCloseFile, so that the closing cannot come between the function
        // and its code.
        seen.recorded = result();
        if (takesNumber)
            call("kfCloseFile", args[0]);
        seen.file = contents("file");
        seen.target = contents("target");
        if (row.names == TwoNames) {
            // If the file had been replaced under its first name, the link would still show the
            // old bytes.
            CHECK(contents("link") == seen.file);
            // The link must go, as the next run could not create it while the name exists.
            std::filesystem::remove(link);
        }
        for (const std::string& name : names()) {
            // The file "large" was left in the folder by cases() and belongs to the test.
            if (name != "file" && name != "target" && name != "large")
                seen.strays.push_back(name);
        }
        return seen;
    }

    // A failure shows in one of three ways: an error code to the host, a recorded result other
    // than 0 for rows without failure answers, or one of the row's failure answers. For
    // kfWriteList only 4 counts, for kfSeekAfter only 0.
    static bool hasFailed(const Case& row, const Observed& seen) {
        return seen.code != S_OK || (row.failures.empty() && seen.recorded != 0) ||
               std::ranges::count(row.failures, seen.answer) > 0;
    }
};

}  // namespace

// Counts n down with each call and returns 0 without calling Windows when it reaches 0; later
// calls go through. With n = 2 and 3 calls, n ends at -1 and the occasion came; with n = 4 it ends
// at 1 and the sweep is over for that case. The patch covers the library's imports only, so the
// test's own calls are not counted.
#define SWEEP_FAILURES_OF(function)                                                     \
    sweep([&](int n, const auto& statement) {                                           \
        const auto patch = PATCH_IMPORT(library.Module(), function, [&](auto... args) { \
            return --n != 0 && function(args...);                                       \
        });                                                                             \
        statement();                                                                    \
        return n <= 0;                                                                  \
    })

// The same, with Windows saying why.
#define SWEEP_FAILURES_WITH(function, error)                                            \
    sweep([&](int n, const auto& statement) {                                           \
        const auto patch = PATCH_IMPORT(library.Module(), function, [&](auto... args) { \
            if (--n == 0) {                                                             \
                SetLastError(error);                                                    \
                return FALSE;                                                           \
            }                                                                           \
            return function(args...);                                                   \
        });                                                                             \
        statement();                                                                    \
        return n <= 0;                                                                  \
    })

TEST_CASE("no failed allocation passes for success") {
    // One version has UTF-8 strings and the other does not, so texts are converted in different
    // ways and allocate differently.
    for (const char* version : {"11.5", "10.1"}) {
        SweepMovie movie({.version = version});
        movie.sweep([&](int n, const auto& statement) {
            movie.FailAllocation(n);
            statement();
            // Ends the failing before the sweep looks at the files, and tells whether the n-th
            // allocation was reached.
            return movie.StopFailing();
        });
    }
}

TEST_CASE_FIXTURE(SweepMovie, "no failed read or move passes for success") {
    SWEEP_FAILURES_OF(ReadFile);
    SWEEP_FAILURES_OF(SetFilePointerEx);
}

TEST_CASE_FIXTURE(SweepMovie, "no write that stops half-way passes for success") {
    sweep([&](int n, const auto& statement) {
        const auto patch = PATCH_IMPORT(
            library.Module(), WriteFile, [&](auto file, auto bytes, DWORD size, auto... rest) {
                // On the n-th call half the bytes are really written. An even size then returns
                // FALSE, while an odd one returns TRUE with a smaller count: of 5 bytes, 2 are
                // written and the call succeeds.
                const bool fails = --n == 0;
                // Windows may say so, or only count fewer bytes.
                return WriteFile(file, bytes, fails ? size / 2 : size, rest...) &&
                       (!fails || size % 2 == 1);
            });
        statement();
        return n <= 0;
    });
}

TEST_CASE_FIXTURE(SweepMovie, "no flush or replace that fails passes for success") {
    SWEEP_FAILURES_WITH(MoveFileExW, ERROR_WRITE_FAULT);
    SWEEP_FAILURES_WITH(FlushFileBuffers, ERROR_WRITE_FAULT);
}

TEST_CASE_FIXTURE(SweepMovie, "no failed end of a file passes for success") {
    SWEEP_FAILURES_WITH(SetEndOfFile, ERROR_WRITE_FAULT);
}

TEST_CASE_FIXTURE(FileMovie, "on a full disk, inserting and encrypting change no byte") {
    const std::string old = "the only copy";
    int writesInPlace = 0;
    const auto fullDisk = PATCH_IMPORT(
        library.Module(), WriteFile, [&](HANDLE file, auto bytes, DWORD size, auto... rest) {
            // Moving by 0 from the current position only asks where the pointer is. The disk has
            // room for the 13 bytes of the old text, and a write that would end beyond them fails.
            if (SetFilePointer(file, 0, nullptr, FILE_CURRENT) + size > old.size())
                return FALSE;
            ++writesInPlace;
            return WriteFile(file, bytes, size, rest...);
        });
    put("a.txt", old);
    CHECK(call("kfInsertFile", "@a.txt", "x") == 4);
    CHECK(call("kfEncryptBF", "@a.txt", Key) == 0);
    const Value file = call("kfGetFile", "@a.txt", "w");
    call("kfMovePointer", file, 4, "start");
    CHECK(call("kfInsertText", file, "x") == 0);
    // The failed insertion has to put the pointer back to where the movie had set it.
    CHECK(call("kfGetPointer", file) == 4);
    CHECK(close(file, "a.txt") == old);
    // Even a write that would have fitted must not come before the one that fails, or old bytes
    // would be lost.
    CHECK(writesInPlace == 0);

    // Without a block the list is written in pieces, and that way has to report the full disk too.
    Refuse("AllocBlock");
    CHECK(call("kfWriteBinFile", "@b.bin", ListOf(std::vector<Value>(100, 1))) == 4);
}

TEST_CASE_FIXTURE(FileMovie, "data that does not reach the disk is not called encrypted") {
    const auto failing =
        PATCH_IMPORT(library.Module(), FlushFileBuffers, [](auto) { return FALSE; });
    // The file stands for both directions: it can be encrypted once more or decrypted, and either
    // call must answer 0 and leave it as it is when the flush fails.
    put("a.bin", Fixture("text.cbc"));
    CHECK(call("kfEncryptBF", "@a.bin", Key) == 0);
    CHECK(call("kfDecryptBF", "@a.bin", Key) == 0);
    CHECK(contents("a.bin") == Fixture("text.cbc"));
}
