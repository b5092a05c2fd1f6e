// The writers that replace a whole file put a new one in its place only once it is on the disk.

#include <aclapi.h>

#include <algorithm>
#include <fstream>

#include "host/file_replacement.h"
#include "host/windows_handle.h"
#include "tests/file_io/movie.h"
#include "tests/support/full_volume.h"
#include "tests/support/import_patch.h"
#include "tests/support/links.h"
#include "tests/support/test_process.h"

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

// Counts the renames that the library asks of Windows while it lives, and lets each one through.
struct RenameCounter {
    explicit RenameCounter(HMODULE module)
        : counting(module, [this](auto... args) {
              ++count;
              return MoveFileExW(args...);
          }) {}

    int count = 0;

private:
    PATCH_OF(MoveFileExW) counting;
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
            const auto inUse = PATCH_IMPORT(library.Module(), MoveFileExW, [](auto...) {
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
    const auto replacing = PATCH_IMPORT(library.Module(), MoveFileExW, [&](auto... args) {
        calls.push_back("replace");
        return MoveFileExW(args...);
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
    const auto inUse = PATCH_IMPORT(library.Module(), MoveFileExW, [](auto...) {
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

// Windows renames nothing over a file that another program holds open, and the file cannot be
// opened alone to be written in place either: whatever the holder shares, the save leaves it.
TEST_CASE_FIXTURE(ReplacingMovie, "a file that another program holds open is left as it was") {
    constexpr DWORD Sharings[] = {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
    for (const DWORD sharing : Sharings) {
        CAPTURE(sharing);
        put("held", "the old text");
        const OwnedFileHandle holder(CreateFileA(path("held").c_str(), GENERIC_READ, sharing,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(holder);
        for (const Writer& writer : Writers) {
            CAPTURE(std::string(writer.function));
            const bool recordsNothing = std::string_view(writer.function) == "kfWriteList";
            CHECK(write(writer, "held") == (recordsNothing ? 4 : 3));
            CHECK(contents("held") == "the old text");
            CHECK(names() == std::vector<std::string>{"held"});
        }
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

// Under Wine a Unix link is no reparse point: it shows as the file or folder that it leads to.
TEST_CASE_FIXTURE(ReplacingMovie, "a save through a symbolic link is written where it leads") {
    putSources();
    std::filesystem::create_directory(path("kept"));
    put("kept\\real.dat", "");
    const SymbolicLink fileLink(path("link.dat"), "kept\\real.dat");
    const SymbolicLink folderLink(path("folder link"), "kept");
    const std::vector<std::string> entries = {"folder link", "kept", "link.dat", "sound"};
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        REQUIRE(write(writer, "sound") == writer.success);
        put("kept\\real.dat", "the old text");
        CHECK(write(writer, "link.dat") == writer.success);
        CHECK(contents("kept\\real.dat") == contents("sound"));
        CHECK(FilesIn(path("kept")) == std::vector<std::string>{"real.dat"});
        CHECK(written() == entries);
        // The link still leads to the file, and the folder link to the folder.
        put("kept\\real.dat", "through the link");
        CHECK(contents("link.dat") == "through the link");
        CHECK(write(writer, "folder link") != writer.success);
        CHECK(contents("folder link\\real.dat") == "through the link");
        CHECK(written() == entries);
    }
}

// Windows shows the entry of a link that leads to no file yet; Wine shows none.
TEST_CASE_FIXTURE(ReplacingMovie, "a link that leads nowhere yet is written where it leads") {
    putSources();
    const auto dangling = PATCH_IMPORT(library.Module(), GetFileAttributesW, [](auto name) {
        return std::wstring_view(name).ends_with(L"\\link") ? DWORD{FILE_ATTRIBUTE_REPARSE_POINT}
                                                            : GetFileAttributesW(name);
    });
    RenameCounter renames(library.Module());
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        renames.count = 0;
        CHECK(write(writer, "link") == writer.success);
        CHECK(renames.count == 0);
        CHECK(written() == std::vector<std::string>{"link"});
        std::filesystem::remove(path("link"));
    }
}

TEST_CASE_FIXTURE(ReplacingMovie, "a replaced file keeps its attributes") {
    putSources();
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    RenameCounter renames(library.Module());
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        put("old", "the old text");
        REQUIRE(SetFileAttributesA(path("old").c_str(), Kept));
        renames.count = 0;
        CHECK(write(writer, "old") == writer.success);
        CHECK(renames.count == 1);
        CHECK(contents("old") != "the old text");
        CHECK((GetFileAttributesA(path("old").c_str()) & Kept) == Kept);
        CHECK(written() == std::vector<std::string>{"old"});
        SetFileAttributesA(path("old").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The access list of a file, for comparing.
std::string AccessListOf(const std::string& name) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    REQUIRE(GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &list, nullptr, &descriptor) == ERROR_SUCCESS);
    const std::string bytes(reinterpret_cast<const char*>(list), list ? list->AclSize : 0);
    LocalFree(descriptor);
    return bytes;
}

// A file that only its owner may reach stays so; under Wine, where a new file has the access
// that its folder gives, it is written in place.
TEST_CASE_FIXTURE(ReplacingMovie, "a saved file keeps who may reach it") {
    putSources();
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        put("private", "the old text");
        MakeOwnersOnly(path("private"));
        const std::string access = AccessListOf(path("private"));

        CHECK(write(writer, "private") == writer.success);
        CHECK(contents("private") != "the old text");
        CHECK(AccessListOf(path("private")) == access);
        CHECK(written() == std::vector<std::string>{"private"});
        std::filesystem::remove(path("private"));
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

// On Windows the new file takes the old one's owner, group and access list. Where it cannot, or
// where Windows will not rename over the old file, that file is written in place and keeps them.
TEST_CASE_FIXTURE(ReplacingMovie,
                  "a file whose security a new file cannot take is written in place") {
    putSources();
    // The library then takes itself to run on Windows.
    const auto onWindows =
        PATCH_IMPORT(library.Module(), GetProcAddress, [](auto module, auto name) {
            return std::string_view(name) == "wine_get_version" ? nullptr
                                                                : GetProcAddress(module, name);
        });
    {
        std::vector<std::wstring> secured;
        const auto securing =
            PATCH_IMPORT(library.Module(), SetFileSecurityW, [&](auto name, auto... rest) {
                secured.push_back(name);
                return SetFileSecurityW(name, rest...);
            });
        REQUIRE(call("kfWriteFile", "@old", "text") == 0);
        put("old", "the old text");
        secured.clear();
        CHECK(call("kfWriteFile", "@old", "new text") == 0);
        CHECK(contents("old") == "new text");
        REQUIRE(secured.size() == 1);
        CHECK(secured.front().find(L".~save-") != std::wstring::npos);
    }
    const auto writtenInPlace = [&](const char* refusal) {
        for (const Writer& writer : AllWriters()) {
            CAPTURE(refusal);
            CAPTURE(std::string(writer.function));
            put("old", "the old text, which is longer");
            CHECK(write(writer, "old") == writer.success);
            CHECK(contents("old") != "the old text, which is longer");
            CHECK(written() == std::vector<std::string>{"old"});
        }
    };
    {
        const auto unreadable = PATCH_IMPORT(library.Module(), GetSecurityInfo,
                                             [](auto...) { return DWORD{ERROR_ACCESS_DENIED}; });
        writtenInPlace("the old file's security cannot be read");
    }
    {
        const auto refused = PATCH_IMPORT(library.Module(), SetFileSecurityW, [](auto...) {
            SetLastError(ERROR_INVALID_OWNER);
            return FALSE;
        });
        writtenInPlace("the new file cannot take it");
    }
    {
        const auto refused = PATCH_IMPORT(library.Module(), MoveFileExW, [](auto...) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        });
        writtenInPlace("Windows will not rename over the old file");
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
    const auto inUse = PATCH_IMPORT(library.Module(), MoveFileExW, [](auto...) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    });
    CHECK(call("kfWriteFile", save, text) == 0);
    CHECK(contents(save) == text);
    CHECK(FilesIn(*folder) == std::vector<std::string>{"save"});
}

TEST_CASE_FIXTURE(ReplacingMovie, "a name is taken as it is given") {
    putSources();
    // In its long form a name may end in a dot, and then names another file than without it.
    const std::string name = "\\\\?\\" + path("t.dat.");
    for (const Writer& writer : AllWriters()) {
        CAPTURE(std::string(writer.function));
        put("t.dat", "another file");
        CHECK(write(writer, name) == writer.success);
        CHECK(contents("t.dat") == "another file");
        CHECK(written() == std::vector<std::string>{"t.dat", "t.dat."});
        REQUIRE(DeleteFileA(name.c_str()));
    }
    CHECK(call("kfWriteFile", name, "its own text") == 0);
    CHECK(call("kfReadFile", name) == "its own text");
    CHECK(contents("t.dat") == "another file");
    // Only its long form removes it.
    DeleteFileA(name.c_str());
}

TEST_CASE_FIXTURE(ReplacingMovie, "a long name is replaced as a short one is") {
    putSources();
    RenameCounter renames(library.Module());
    // A part near the longest that a volume takes, and a full path near the limit of the plain
    // form, each in a folder of its own.
    std::filesystem::create_directory(path("long"));
    const std::string deep(200 - path().size(), 'd');
    std::filesystem::create_directory(path(deep));
    const std::pair<std::string, std::string> targets[] = {{"long", std::string(240, 'n')},
                                                           {deep, std::string(50, 'f')}};
    for (const auto& [folder, file] : targets) {
        const std::string name = folder + "\\" + file;
        CAPTURE(name.size());
        for (const Writer& writer : AllWriters()) {
            CAPTURE(std::string(writer.function));
            put(name, "the old text, which is longer");
            renames.count = 0;
            CHECK(write(writer, path(name)) == writer.success);
            CHECK(renames.count == 1);
            CHECK(contents(name) != "the old text, which is longer");
            CHECK(FilesIn(path(folder)) == std::vector<std::string>{file});
        }
        std::filesystem::remove(path(name));
    }
}

namespace {

// What a process of the race below does, and where it says what it saw.
constexpr char RaceSide[] = "one side of a race for a file";
constexpr char RaceRole[] = "REPLACING_RACE_ROLE";
constexpr char RaceTarget[] = "REPLACING_RACE_TARGET";
constexpr char RaceReport[] = "REPLACING_RACE_REPORT";
constexpr int RaceSaves = 500;
// Two contents that no mix or part of the other passes for.
const std::string FirstContent(40'000, 'a');
const std::string SecondContent(70'000, 'b');

// Runs this test program again for the race's other side, which writes its findings to `report`.
TestProcess RaceProcess(const std::string& role, const std::string& target,
                        const std::string& report) {
    return TestProcess(RaceSide, {{RaceRole, role}, {RaceTarget, target}, {RaceReport, report}});
}

// Saves the file many times, with a content of its own, and counts the answers.
std::string SaveMany(FileMovie& movie, const std::string& target, const std::string& content) {
    int saved = 0, unchanged = 0, other = 0;
    for (int save = 0; save < RaceSaves; ++save) {
        const Value answer = movie.call("kfWriteFile", target, content);
        (answer == 0 ? saved : answer == 3 ? unchanged : other)++;
    }
    return "saved " + std::to_string(saved) + " unchanged " + std::to_string(unchanged) +
           " other " + std::to_string(other);
}

}  // namespace

// Run only as the other process of the tests below.
TEST_CASE_FIXTURE(ReplacingMovie, "one side of a race for a file" * doctest::skip()) {
    const std::string role = Setting(RaceRole), target = Setting(RaceTarget);
    REQUIRE(!target.empty());
    std::ofstream report(Setting(RaceReport));
    if (role != "read") {
        report << SaveMany(*this, target, role == "first" ? FirstContent : SecondContent);
        return;
    }
    // Reads as a program does that lets others write, until the stop file appears.
    int missing = 0, partial = 0, whole = 0;
    const std::wstring name(target.begin(), target.end());
    while (GetFileAttributesA((target + ".stop").c_str()) == INVALID_FILE_ATTRIBUTES) {
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            missing += GetLastError() == ERROR_FILE_NOT_FOUND;
            continue;
        }
        std::string bytes(SecondContent.size() + 1, '\0');
        DWORD read = 0;
        ReadFile(file, bytes.data(), bytes.size(), &read, nullptr);
        CloseHandle(file);
        bytes.resize(read);
        (bytes == FirstContent || bytes == SecondContent ? whole : partial)++;
    }
    report << "missing " << missing << " partial " << partial << " whole " << (whole > 0);
}

TEST_CASE_FIXTURE(ReplacingMovie, "a reader in another process never misses the file") {
    const std::string target = path("shared.txt");
    put("shared.txt", FirstContent);
    const TestProcess reader = RaceProcess("read", target, path("reader.report"));
    for (int save = 0; save < RaceSaves; ++save) {
        const Value answer = call("kfWriteFile", target, save % 2 ? FirstContent : SecondContent);
        // A save that meets the reader holding the file writes in place, or finds it in use.
        CHECK((answer == 0 || answer == 3));
    }
    put("shared.txt.stop", "");
    CHECK(reader.Succeeded());
    CHECK(contents("reader.report") == "missing 0 partial 0 whole 1");
    CHECK(names() == std::vector<std::string>{"reader.report", "shared.txt", "shared.txt.stop"});
}

TEST_CASE_FIXTURE(ReplacingMovie, "two processes saving one file leave one whole file") {
    const std::string target = path("shared.txt");
    {
        const TestProcess first = RaceProcess("first", target, path("first.report"));
        const TestProcess second = RaceProcess("second", target, path("second.report"));
        CHECK(first.Succeeded());
        CHECK(second.Succeeded());
    }
    for (const char* report : {"first.report", "second.report"}) {
        CAPTURE(contents(report));
        CHECK(contents(report).find(" other 0") != std::string::npos);
        CHECK(contents(report).find("saved 0 ") == std::string::npos);
    }
    const std::string saved = contents("shared.txt");
    CHECK((saved == FirstContent || saved == SecondContent));
    CHECK(names() == std::vector<std::string>{"first.report", "second.report", "shared.txt"});
}

namespace {

// The number by which the volume knows a file, whatever its names.
std::uint64_t FileIndexOf(const std::string& path) {
    const std::wstring wide = std::filesystem::path(path).wstring();
    const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    REQUIRE(GetFileInformationByHandle(file, &information));
    CloseHandle(file);
    return std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
}

}  // namespace

// In place too, the cipher functions put a new file in the place of the file that the name opens,
// so that a failure or a host that dies half-way leaves it whole, and a link keeps leading to it.
TEST_CASE_FIXTURE(ReplacingMovie, "in place, the cipher functions replace the file") {
    std::filesystem::create_directory(path("kept"));
    put("kept\\real.dat", "plain text");
    const SymbolicLink link(path("link.dat"), "kept\\real.dat");
    for (const std::string name : {"@kept\\real.dat", "@link.dat"}) {
        CAPTURE(name);
        for (const char* function : {"kfEncryptBF", "kfDecryptBF"}) {
            const std::uint64_t before = FileIndexOf(path("kept\\real.dat"));
            CHECK(call(function, name, Key) == 1);
            CHECK(FileIndexOf(path("kept\\real.dat")) != before);
        }
        CHECK(contents("kept\\real.dat") == "plain text");
        CHECK(contents("link.dat") == "plain text");
        CHECK(FilesIn(path("kept")) == std::vector<std::string>{"real.dat"});
    }
}
