// The writers that replace a whole file put a new one in its place only once it is on the disk.

#include <algorithm>
#include <fstream>

#include "host/file_replacement.h"
#include "tests/file_io/movie.h"
#include "tests/support/full_volume.h"
#include "tests/support/import_patch.h"

namespace {

struct Writer {
    const char* function;
    // After the name of the file that is written, or before it with `targetLast`.
    std::vector<Value> args;
    // What it answers when it fails, and when it succeeds.
    Value failure;
    Value success = 0;
    bool targetLast = false;
};

const Writer Writers[] = {
    {"kfWriteFile", {"text"}, 4},         {"kfWriteFile", {"text", Key}, 4},
    {"kfWriteFileUTF8", {"text"}, 4},     {"kfWriteFileUTF16", {"text"}, 4},
    {"kfWriteFileBF", {"text", Key}, 4},  {"kfWriteBinFile", {List(1, 2)}, 4},
    {"kfWriteList", {List(1, "two")}, 4},
};

// Into a target, from the sources that the movie puts in its folder.
constexpr bool TargetLast = true;
const Writer CipherWriters[] = {
    {"kfEncryptBF", {"@plain.txt", Key}, 0, 1, TargetLast},
    {"kfDecryptBF", {"@cipher.bin", Key}, 0, 1, TargetLast},
};
const std::vector<std::string> Sources = {"cipher.bin", "plain.txt"};

std::vector<Writer> AllWriters() {
    std::vector<Writer> all(std::begin(Writers), std::end(Writers));
    all.insert(all.end(), std::begin(CipherWriters), std::end(CipherWriters));
    return all;
}

struct ReplacingMovie : FileMovie {
    // Writes the file of that name in the movie's folder, or of that full path.
    Value write(const Writer& writer, const std::string& name) {
        std::vector<Value> args = writer.args;
        const Value target = name.find('\\') == name.npos ? "@" + name : name;
        args.insert(writer.targetLast ? args.end() : args.begin(), target);
        return apply(writer.function, args);
    }

    void putSources() {
        put("plain.txt", "text");
        put("cipher.bin", Fixture("text.cbc"));
    }

    // The names in the movie's folder but for the sources.
    std::vector<std::string> written() const {
        std::vector<std::string> found = names();
        std::erase_if(
            found, [](const std::string& name) { return std::ranges::count(Sources, name) > 0; });
        return found;
    }
};

bool IsNewFile(const std::string& name) {
    return name.find(".~save-") != name.npos;
}

}  // namespace

// A folder is never replaced: each writer answers as it does when it cannot open the folder.
TEST_CASE_FIXTURE(ReplacingMovie, "a folder is no file to save") {
    putSources();
    std::filesystem::create_directory(path("folder"));
    put("folder\\inside.txt", "kept");
    const auto answer = [](const Writer& writer) -> Value {
        if (writer.targetLast)
            return writer.failure;
        return std::string_view(writer.function) == "kfWriteList" ? 4 : 3;
    };
    for (const std::string& name :
         {path("folder"), path("folder") + "\\", path("FOLDER") + "\\."}) {
        CAPTURE(name);
        for (const Writer& writer : AllWriters()) {
            CAPTURE(std::string(writer.function));
            CHECK(write(writer, name) == answer(writer));
            CHECK(std::filesystem::is_directory(path("folder")));
            CHECK(contents("folder\\inside.txt") == "kept");
            CHECK(written() == std::vector<std::string>{"folder"});
        }
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "a new file that cannot be put in place is not left behind") {
    const auto failing = PATCH_IMPORT(library.Module(), MoveFileExW, [](auto...) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    });
    for (const Writer& writer : Writers) {
        CAPTURE(std::string(writer.function));
        CHECK(write(writer, "new") == writer.failure);
        CHECK(names().empty());
    }
    put("plain.txt", "text");
    CHECK(call("kfEncryptBF", "@plain.txt", Key, "@new") == 0);
    CHECK(names() == std::vector<std::string>{"plain.txt"});
}

TEST_CASE_FIXTURE(ReplacingMovie, "a volume without room for a new file leaves the old one") {
    // A full quota leaves no room either, and writing in place would cut the old file.
    for (const DWORD error : {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_DISK_QUOTA_EXCEEDED}}) {
        const auto full = PATCH_IMPORT(library.Module(), CreateFileW, [&](auto name, auto... rest) {
            if (std::wstring_view(name).ends_with(L".tmp")) {
                SetLastError(error);
                return INVALID_HANDLE_VALUE;
            }
            return CreateFileW(name, rest...);
        });
        for (const Writer& writer : Writers) {
            CAPTURE(error);
            CAPTURE(std::string(writer.function));
            put("old", "the old text");
            CHECK(write(writer, "old") == writer.failure);
            CHECK(contents("old") == "the old text");
            CHECK(names() == std::vector<std::string>{"old"});
        }
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "where Windows will not replace a file, it is written in place") {
    for (const Writer& writer : Writers) {
        CAPTURE(std::string(writer.function));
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

TEST_CASE_FIXTURE(ReplacingMovie, "a new file that does not reach the disk leaves the old one") {
    putSources();
    const auto failing = PATCH_IMPORT(library.Module(), FlushFileBuffers, [](auto) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    });
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        put("old", "the old text");
        CHECK(write(writer, "old") == writer.failure);
        CHECK(contents("old") == "the old text");
        CHECK(written() == std::vector<std::string>{"old"});
    }
}

TEST_CASE_FIXTURE(ReplacingMovie,
                  "the new file is on the disk before it takes the old one's place") {
    putSources();
    std::vector<std::string> calls;
    HANDLE newFile = INVALID_HANDLE_VALUE;
    const auto creating = PATCH_IMPORT(library.Module(), CreateFileW, [&](auto name, auto... rest) {
        const HANDLE file = CreateFileW(name, rest...);
        if (std::wstring_view(name).ends_with(L".tmp"))
            newFile = file;
        return file;
    });
    const auto flushing = PATCH_IMPORT(library.Module(), FlushFileBuffers, [&](HANDLE file) {
        calls.push_back(file == newFile ? "flush the new file" : "flush another file");
        return FlushFileBuffers(file);
    });
    const auto replacing = PATCH_IMPORT(library.Module(), ReplaceFileW, [&](auto... args) {
        calls.push_back("replace");
        return ReplaceFileW(args...);
    });
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        put("old", "the old text");
        calls.clear();
        CHECK(write(writer, "old") == writer.success);
        CHECK(calls == std::vector<std::string>{"flush the new file", "replace"});
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "a folder closed to new files has its file written in place") {
    putSources();
    const auto closed = PATCH_IMPORT(library.Module(), CreateFileW, [](auto name, auto... rest) {
        if (std::wstring_view(name).find(L".~save-") != std::wstring_view::npos) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(name, rest...);
    });
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        put("old", "the old text, which is longer");
        CHECK(write(writer, "old") == writer.success);
        CHECK(contents("old") != "the old text, which is longer");
        CHECK(written() == std::vector<std::string>{"old"});
    }
}

TEST_CASE_FIXTURE(ReplacingMovie,
                  "a refused replace takes its new file away before writing in place") {
    const auto inUse = PATCH_IMPORT(library.Module(), ReplaceFileW, [](auto...) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    });
    // On a volume with room for one copy only, the new file would keep the old one from fitting.
    int opensBesideNewFile = 0;
    const auto opening = PATCH_IMPORT(library.Module(), CreateFileW, [&](auto name, auto... rest) {
        if (!std::wstring_view(name).ends_with(L".tmp") && std::ranges::any_of(names(), IsNewFile))
            ++opensBesideNewFile;
        return CreateFileW(name, rest...);
    });
    for (const Writer& writer : Writers) {
        CAPTURE(std::string(writer.function));
        put("refused", "the old text");
        CHECK(write(writer, "refused") == 0);
        CHECK(opensBesideNewFile == 0);
        CHECK(names() == std::vector<std::string>{"refused"});
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "a save under one of a file's names changes it under all") {
    putSources();
    const std::wstring file = std::filesystem::path(path("file")).wstring();
    const std::wstring link = std::filesystem::path(path("link")).wstring();
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        REQUIRE(write(writer, "sound") == writer.success);
        put("file", "the old text");
        REQUIRE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr));
        CHECK(write(writer, "link") == writer.success);
        CHECK(contents("file") == contents("sound"));
        CHECK(contents("link") == contents("sound"));
        CHECK(written() == std::vector<std::string>{"file", "link", "sound"});
        for (const char* name : {"file", "link", "sound"})
            std::filesystem::remove(path(name));
    }
}

// Wine makes no symbolic link, and shows one made outside it as a plain file; Windows marks the
// entry of a symbolic link or a junction as a reparse point of that kind. Files that a service
// keeps elsewhere, in the cloud or shared among copies, are reparse points of other kinds, and
// plain files to a program.
TEST_CASE_FIXTURE(ReplacingMovie, "a save through a symbolic link is written where it leads") {
    putSources();
    constexpr DWORD CloudFile = 0x9000001A;
    const struct {
        DWORD tag;
        int replaces;
    } kinds[] = {{IO_REPARSE_TAG_SYMLINK, 0}, {IO_REPARSE_TAG_MOUNT_POINT, 0}, {CloudFile, 1}};
    static DWORD tag;
    const auto marking = PATCH_IMPORT(library.Module(), FindFirstFileW, [](auto name, auto entry) {
        const HANDLE search = FindFirstFileW(name, entry);
        if (std::wstring_view(name).ends_with(L"\\link")) {
            entry->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
            entry->dwReserved0 = tag;
        }
        return search;
    });
    int replaces = 0;
    const auto replacing = PATCH_IMPORT(library.Module(), ReplaceFileW, [&](auto... args) {
        ++replaces;
        return ReplaceFileW(args...);
    });
    for (const auto& kind : kinds) {
        CAPTURE(kind.tag);
        tag = kind.tag;
        for (const Writer& writer : AllWriters()) {
            CAPTURE(std::string(writer.function));
            REQUIRE(write(writer, "sound") == writer.success);
            put("link", "the old text");
            replaces = 0;
            CHECK(write(writer, "link") == writer.success);
            CHECK(replaces == kind.replaces);
            CHECK(contents("link") == contents("sound"));
            CHECK(written() == std::vector<std::string>{"link", "sound"});
        }
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "a replaced file keeps its name as it is spelled") {
    putSources();
    // The second form of the name passes over the system's completion of names.
    for (const std::string& name : {std::string("MIXED.TXT"), "\\\\?\\" + path("MIXED.TXT")}) {
        CAPTURE(name);
        for (const Writer& writer : AllWriters()) {
            CAPTURE(std::string(writer.function));
            put("Mixed.txt", "the old text");
            CHECK(write(writer, name) == writer.success);
            CHECK(written() == std::vector<std::string>{"Mixed.txt"});
            CHECK(contents("Mixed.txt") != "the old text");
        }
    }
}

// Windows reports these also when it cannot give the new file the old one's security.
TEST_CASE_FIXTURE(ReplacingMovie,
                  "a replace that Windows gives up with the old file whole is "
                  "written in place, so that the file keeps its security") {
    putSources();
    const struct {
        DWORD error;
        bool movesOldFileAside;
    } refusals[] = {
        {ERROR_UNABLE_TO_REMOVE_REPLACED, false},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT, false},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true},
    };
    for (const auto& [error, movesOldFileAside] : refusals) {
        DWORD flags = 0;
        const auto refusing =
            PATCH_IMPORT(library.Module(), ReplaceFileW,
                         [&](auto replaced, auto, LPCWSTR backup, DWORD given, auto...) {
                             flags = given;
                             if (movesOldFileAside)
                                 MoveFileW(replaced, backup);
                             SetLastError(error);
                             return FALSE;
                         });
        for (const Writer& writer : AllWriters()) {
            CAPTURE(error);
            CAPTURE(std::string(writer.function));
            put("old", "the old text, which is longer");
            CHECK(write(writer, "old") == writer.success);
            CHECK(contents("old") != "the old text, which is longer");
            CHECK(written() == std::vector<std::string>{"old"});
            CHECK((flags & REPLACEFILE_IGNORE_ACL_ERRORS) == 0);
        }
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "the new file lies beside the old one, named for what it is") {
    put("notes.txt", "old");
    std::vector<std::wstring> created;
    const auto watching =
        PATCH_IMPORT(library.Module(), CreateFileW,
                     [&](LPCWSTR name, DWORD access, DWORD sharing, auto security,
                         DWORD disposition, auto... rest) {
                         if (disposition != OPEN_EXISTING)
                             created.push_back(name);
                         return CreateFileW(name, access, sharing, security, disposition, rest...);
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

TEST_CASE_FIXTURE(ReplacingMovie, "on a full volume, a save that does not fit leaves the old one") {
    const std::optional folder = FullVolumeFolder();
    if (!folder)
        return;
    const std::string save = *folder + "\\save";
    putSources();
    { std::ofstream(save, std::ios::binary) << "the old save"; }
    FillVolume(*folder);

    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        CHECK(write(writer, save) == writer.failure);
        CHECK(contents(save) == "the old save");
        CHECK(FilesIn(*folder) == std::vector<std::string>{"filler", "save"});
    }
}

TEST_CASE_FIXTURE(ReplacingMovie,
                  "on a small volume, a refused replace leaves room to write in place") {
    const std::optional folder = FullVolumeFolder();
    if (!folder)
        return;
    // The volume holds both files, but not the new one twice.
    const std::string save = *folder + "\\save";
    const std::string text(560'000, 'n');
    { std::ofstream(save, std::ios::binary) << std::string(400'000, 'o'); }
    const auto inUse = PATCH_IMPORT(library.Module(), ReplaceFileW, [](auto...) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    });
    CHECK(call("kfWriteFile", save, text) == 0);
    CHECK(contents(save) == text);
    CHECK(FilesIn(*folder) == std::vector<std::string>{"save"});
}
