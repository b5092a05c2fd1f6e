// The writers that replace a whole file put a new one in its place only once it is on the disk.

#include "tests/file_io/movie.h"
#include "tests/support/import_patch.h"

namespace {

struct Writer {
    const char* function;
    // After the name of the file that is written.
    std::vector<Value> args;
    // What it answers when it fails.
    Value failure;
};

const Writer Writers[] = {
    {"kfWriteFile", {"text"}, 4},         {"kfWriteFile", {"text", Key}, 4},
    {"kfWriteFileUTF8", {"text"}, 4},     {"kfWriteFileUTF16", {"text"}, 4},
    {"kfWriteFileBF", {"text", Key}, 4},  {"kfWriteBinFile", {List(1, 2)}, 4},
    {"kfWriteList", {List(1, "two")}, 4},
};

struct ReplacingMovie : FileMovie {
    // Writes `name` as the writer does, for the source `plain.txt` where it encrypts into a target.
    Value write(const Writer& writer, const std::string& name) {
        std::vector<Value> args = writer.args;
        args.insert(args.begin(), "@" + name);
        return apply(writer.function, args);
    }
};

}  // namespace

TEST_CASE_FIXTURE(ReplacingMovie, "a new file that cannot be put in place is not left behind") {
    const auto failing = PATCH_IMPORT(library.Module(), MoveFileExW, [](auto...) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    });
    for (const Writer& writer : Writers) {
        CAPTURE(writer.function);
        CHECK(write(writer, "new") == writer.failure);
        CHECK(names().empty());
    }
    put("plain.txt", "text");
    CHECK(call("kfEncryptBF", "@plain.txt", Key, "@new") == 0);
    CHECK(names() == std::vector<std::string>{"plain.txt"});
}

TEST_CASE_FIXTURE(ReplacingMovie, "where Windows will not replace a file, it is written in place") {
    for (const Writer& writer : Writers) {
        CAPTURE(writer.function);
        REQUIRE(write(writer, "sound") == 0);
        put("refused", "the old text, which is longer");
        {
            const auto inUse = PATCH_IMPORT(library.Module(), ReplaceFileW, [](auto...) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return FALSE;
            });
            CHECK(write(writer, "refused") == 0);
        }
        CHECK(contents("refused") == contents("sound"));
        CHECK(names() == std::vector<std::string>{"refused", "sound"});
        std::filesystem::remove(path("refused"));
        std::filesystem::remove(path("sound"));
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "the new file lies beside the old one, named for what it is") {
    put("notes.txt", "old");
    std::vector<std::wstring> created;
    const auto watching = PATCH_IMPORT(library.Module(), CreateFileW, [&](auto name, auto... rest) {
        created.push_back(name);
        return CreateFileW(name, rest...);
    });
    CHECK(call("kfWriteFile", "@notes.txt", "new") == 0);
    CHECK(contents("notes.txt") == "new");
    CHECK(names() == std::vector<std::string>{"notes.txt"});

    REQUIRE(created.size() == 1);
    const std::filesystem::path made(created.front());
    CHECK(made.parent_path() == std::filesystem::path(path("notes.txt")).parent_path());
    CHECK(made.filename().wstring().starts_with(L"notes.txt."));
    CHECK(made.extension() == ".tmp");

    // Left behind by a host that died, it is never read for the file.
    put(made.filename().string(), "unsaved");
    CHECK(call("kfReadFile", "@notes.txt") == "new");
}
