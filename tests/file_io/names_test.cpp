#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/file_io/movie.h"
#include "tests/support/devices.h"
#include "tests/support/full_volume.h"
#include "tests/support/import_patch.h"

TEST_CASE_FIXTURE(FileMovie, "a writer creates the file and its folders under every kind of name") {
    const InScratchFolder current(*this);
    const std::pair<std::string, std::string> names[] = {
        {"notes.txt", "notes.txt"},
        {"a\\b\\short.txt", "a/b/short.txt"},
        {path("new\\deeper\\f.txt"), "new/deeper/f.txt"},
        {path("with/forward/slashes.txt"), "with/forward/slashes.txt"},
        {"@data/saves:mac.txt", "data/saves/mac.txt"},
        {"@папка\\日本.txt", "папка/日本.txt"},
    };
    for (const auto& [name, found] : names) {
        CAPTURE(name);
        CHECK(call("kfWriteFile", name, "text") == 0);
        CHECK(contents(found) == "text");
        CHECK(call("kfReadFile", name) == "text");
    }
}

TEST_CASE("another host has no movie folder, and names in the chosen code page") {
    FileMovie movie({.product = "Another host"});
    const InScratchFolder current(movie);
    movie.call("kfSetCodePage", 1251);
    CHECK(movie.call("kfWriteFile", "@\xE6.txt", "text") == 0);
    CHECK(movie.exists("@ж.txt"));

    movie.call("kfSetCodePage", 12345);
    CHECK(movie.call("kfWriteFile", "plain.txt", "text") == 3);
}

TEST_CASE_FIXTURE(FileMovie, "a name is never cut or guessed into the name of another file") {
    const InScratchFolder current(*this);
    put("a.txt", "precious");
    // Cut at any of these lengths, the name would be that of a.txt.
    for (const std::size_t cut : {1023, 1024}) {
        const std::string tail = std::string(cut - path("a.txt").size(), '\\') + "a.txt.bak";
        for (const std::string& name : {path(tail), "@" + tail}) {
            CHECK(call("kfWriteFile", name, "lost") == 3);
            CHECK(call("kfReadFile", name) == "");
            CHECK(result() == 1);
        }
    }
    Refuse("ExpandPath");
    CHECK(call("kfWriteFile", "@a.txt", "lost") == 3);
    CHECK(contents("a.txt") == "precious");
}

TEST_CASE_FIXTURE(FileMovie, "each way of not opening has its code") {
    put("file", "");
    const Value held = open("held", "text");
    const std::tuple<const char*, const char*, int> readers[] = {
        {"kfReadFile", "@missing", 1},   {"kfReadFile", "@", 1},
        {"kfReadFile", "@held", 3},      {"kfReadFileUTF8", "@missing", 1},
        {"kfReadFileUTF16", "@held", 3}, {"kfReadBinFile", "@missing", 2},
        {"kfReadBinFile", "@held", 2},   {"kfReadList", "@missing", 2},
        {"kfReadList", "@held", 2},
    };
    for (const auto& [function, name, code] : readers) {
        CAPTURE(function);
        const Value answer = call(function, name);
        CHECK((answer == "" || answer == List()));
        CHECK(result() == code);
    }

    CHECK(call("kfAppendFile", "@held", "x") == 3);
    CHECK(call("kfInsertFile", "@held", "x") == 3);
    CHECK(call("kfWriteFile", "@file/below/a.txt", "x") == 5);
    CHECK(call("kfWriteList", "@held", List()) == 4);
    CHECK(result() == 5);
    CHECK(call("kfGetFile", "@missing", "r") == 0);
    CHECK(result() == 2);
    CHECK(!exists("missing"));
    CHECK(close(held, "held") == "text");
}

TEST_CASE_FIXTURE(FileMovie, "a device or a pipe is no file: nothing reads it or waits on it") {
    const struct {
        const char* function;
        std::vector<Value> args;
        Value answer;
        Value code;  // void for a function that records none
    } readers[] = {
        {"kfReadFile", {}, "", 1},           {"kfReadFile", {Key}, "", 1},
        {"kfReadFileUTF8", {}, "", 1},       {"kfReadFileUTF16", {}, "", 1},
        {"kfReadFileBF", {Key}, "", 1},      {"kfReadBinFile", {}, List(), 2},
        {"kfReadList", {}, List(), 2},       {"kfInsertFile", {"x"}, 2, 2},
        {"kfGetFile", {"r"}, 0, 2},          {"kfGetFile", {"w"}, 0, 2},
        {"kfIsEncryptedBF", {}, 0, Value()}, {"kfEncryptBF", {Key}, 0, Value()},
        {"kfDecryptBF", {Key}, 0, Value()},  {"kfDecryptBF", {Key, "@target"}, 0, Value()},
    };
    for (const auto& row : readers) {
        const DeviceNames devices;
        for (const std::string& name : devices.names) {
            CAPTURE(std::string(row.function));
            CAPTURE(name);
            const Value mark = markResult();
            std::vector<Value> args = row.args;
            args.insert(args.begin(), name);
            WithinDeadline(row.function + (" of " + name),
                           [&] { CHECK(apply(row.function, args) == row.answer); });
            CHECK(result() == (row.code.isVoid() ? mark : row.code));
        }
    }
    CHECK(!exists("target"));
}

TEST_CASE_FIXTURE(FileMovie, "the cipher functions write into a device as into a file") {
    put("plain.txt", "text");
    put("cipher.bin", Fixture("text.cbc"));
    CHECK(call("kfEncryptBF", "@plain.txt", Key, "NUL") == 1);
    CHECK(call("kfDecryptBF", "@cipher.bin", Key, "NUL") == 1);
    CHECK(contents("plain.txt") == "text");
    CHECK(contents("cipher.bin") == Fixture("text.cbc"));
    CHECK(names() == std::vector<std::string>{"cipher.bin", "plain.txt"});
}

TEST_CASE_FIXTURE(FileMovie,
                  "a file named in the device namespace is read and replaced as a file") {
    std::string slashed = path("a.txt");
    std::ranges::replace(slashed, '\\', '/');
    for (const std::string& name :
         {"\\\\.\\" + path("a.txt"), "//./" + slashed, "\\\\?\\" + path("a.txt")}) {
        CAPTURE(name);
        const std::string list = name.substr(0, name.size() - 5) + "b.list";
        CHECK(call("kfWriteFile", name, "text") == 0);
        CHECK(call("kfReadFile", name) == "text");
        CHECK(call("kfReadBinFile", name) == List(116, 101, 120, 116));
        CHECK(call("kfInsertFile", name, "x") == 0);
        const Value file = call("kfGetFile", name, "r");
        CHECK(call("kfReadLine", file) == "xtext");
        call("kfCloseFile", file);
        CHECK(call("kfEncryptBF", name, Key) == 1);
        CHECK(call("kfIsEncryptedBF", name) == 1);
        CHECK(call("kfDecryptBF", name, Key) == 1);
        CHECK(call("kfWriteList", list, List(1, "two")) == 0);
        CHECK(call("kfReadList", list) == List(1, "two"));

        // A save that fails leaves the old file, which only a new file beside it can promise.
        const auto failing = PATCH_IMPORT(library.Module(), WriteFile, [](auto...) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        });
        CHECK(call("kfWriteFile", name, "lost") == 4);
        CHECK(contents("a.txt") == "xtext");
        CHECK(names() == std::vector<std::string>{"a.txt", "b.list"});
    }
}

TEST_CASE_FIXTURE(FileMovie, "what is a device goes by Windows' rules and by what a name opens") {
    // Windows takes COM and LPT with a superscript digit for devices; Wine makes these files,
    // which are then files to the readers as to the writers.
    if (MakesFilesOfSuperscriptDevices()) {
        for (const std::string name : {"COM\u00B9", "lpt\u00B3.txt"}) {
            put(name, "text");
            CAPTURE(name);
            CHECK(call("kfReadFile", path(name)) == "text");
            CHECK(result() == 0);
            const Value file = call("kfGetFile", path(name), "r");
            CHECK(call("kfReadLine", file) == "text");
            call("kfCloseFile", file);
            // Held by another for itself alone, it is a file in use, not a device.
            const Value held = call("kfGetFile", path(name), "w");
            CHECK(call("kfReadFile", path(name)) == "");
            CHECK(result() == 3);
            CHECK(call("kfWriteFile", path(name), "lost") == 3);
            call("kfCloseFile", held);
        }
        // Where such a name opens a device, it is one, with a device's codes, and is written in
        // place.
        const auto asDevice = PATCH_IMPORT(library.Module(), GetFileType,
                                           [](auto) -> DWORD { return FILE_TYPE_CHAR; });
        CHECK(call("kfReadFile", path("COM\u00B9")) == "");
        CHECK(result() == 1);
        CHECK(call("kfReadBinFile", path("COM\u00B9")) == List());
        CHECK(result() == 2);
        CHECK(call("kfWriteFile", path("COM\u00B9"), "device") == 0);
        CHECK(contents("COM\u00B9") == "device");
        CHECK(names() == std::vector<std::string>{"COM\u00B9", "lpt\u00B3.txt"});
    }
    // A name in the verbatim form is taken as it stands, and in the device namespace no name of a
    // file is a device's: these name a file called NUL.
    const std::wstring verbatim = L"\\\\?\\" + std::filesystem::path(path("NUL")).wstring();
    const HANDLE made = CreateFileW(verbatim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(made != INVALID_HANDLE_VALUE);
    CloseHandle(made);
    for (const std::string& name : {"\\\\?\\" + path("NUL"), "\\\\.\\" + path("NUL")}) {
        CAPTURE(name);
        CHECK(call("kfWriteFile", name, "a file") == 0);
        CHECK(call("kfReadFile", name) == "a file");
        CHECK(call("kfReadFile", path("NUL")) == "");
        CHECK(result() == 1);
    }
    CHECK(DeleteFileW(verbatim.c_str()));
}

TEST_CASE_FIXTURE(FileMovie, "a volume or a whole disk is never read, written or cut as a file") {
    // Under Wine these open as handles of no known type; Windows gives them the disk type.
    const auto asDisk =
        PATCH_IMPORT(library.Module(), GetFileType, [](auto) -> DWORD { return FILE_TYPE_DISK; });
    int writes = 0;
    const auto writing = PATCH_IMPORT(library.Module(), WriteFile, [&](auto... args) {
        ++writes;
        return WriteFile(args...);
    });
    // Windows may refuse a new file beside a volume as it does in a folder closed to new files,
    // which sends a writer to write in place.
    const auto closed = PATCH_IMPORT(library.Module(), CreateFileW, [](auto name, auto... rest) {
        if (std::wstring_view(name).ends_with(L".tmp")) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(name, rest...);
    });
    put("a.txt", "text");
    for (const char* volume : {"\\\\.\\C:", "\\\\.\\PhysicalDrive0"}) {
        CAPTURE(std::string(volume));
        CHECK(call("kfReadFile", volume) == "");
        CHECK(result() == 1);
        CHECK(call("kfGetFile", volume, "r") == 0);
        CHECK(result() == 2);
        // Nor is it a file that a writer could make.
        CHECK(call("kfGetFile", volume, "w") == 0);
        CHECK(result() == 5);
        CHECK(call("kfWriteFile", volume, "x") == 5);
        CHECK(call("kfAppendFile", volume, "x") == 5);
        CHECK(call("kfEncryptBF", "@a.txt", Key, volume) == 0);
        CHECK(call("kfIsEncryptedBF", volume) == 0);
    }
    CHECK(writes == 0);
    CHECK(contents("a.txt") == "text");
}

TEST_CASE_FIXTURE(FileMovie,
                  "a writer leaves nothing that it made for a name that it cannot write") {
    // What each answers for a name that Wine opens as no file, for a device that opens but has no
    // end to append at and no rest to read, and on a full volume. None where the writer succeeds:
    // an overwrite writes into the device, and kfGetFile opens a new file on a full volume.
    const struct {
        const char* function;
        std::vector<Value> rest;
        int unopened;
        std::optional<int> device, full;
    } writers[] = {
        {"kfWriteFile", {"x"}, 3, {}, 4},        {"kfWriteFile", {"x", Key}, 3, {}, 4},
        {"kfWriteFileUTF8", {"x"}, 3, {}, 4},    {"kfWriteFileUTF16", {"x"}, 3, {}, 4},
        {"kfWriteFileBF", {"x", Key}, 3, {}, 4}, {"kfWriteBinFile", {List(1)}, 3, {}, 4},
        {"kfWriteList", {List(1)}, 4, {}, 4},    {"kfAppendFile", {"x"}, 3, 4, 4},
        {"kfAppendBinFile", {List(1)}, 3, 4, 4}, {"kfInsertFile", {"x"}, 2, 2, 4},
        {"kfInsertBinFile", {List(1)}, 2, 2, 4}, {"kfGetFile", {"w"}, 0, 0, {}},
    };
    const auto write = [&](const auto& writer, const std::string& name) {
        std::vector<Value> args = writer.rest;
        args.insert(args.begin(), name);
        Value answer;
        WithinDeadline(writer.function, [&] { answer = apply(writer.function, args); });
        return answer;
    };
    for (const auto& writer : writers) {
        CAPTURE(std::string(writer.function));
        // Wine opens no console, where Windows would write into it.
        for (const std::string name : {"@dv\\x\\con.txt", "@dv\\x\\y\\CONOUT$"}) {
            CAPTURE(name);
            CHECK(write(writer, name) == writer.unopened);
            CHECK(!exists("dv"));
        }
        if (!writer.device)
            continue;
        for (const std::string name : {"@dv\\x\\COM1.txt", "@dv\\x\\y\\aux"}) {
            CAPTURE(name);
            CHECK(write(writer, name) == *writer.device);
            CHECK(!exists("dv"));
        }
    }
    // A name that can be written keeps the folders made for it.
    CHECK(call("kfAppendFile", "@dv\\x\\notes.txt", "x") == 0);
    CHECK(contents("dv\\x\\notes.txt") == "x");

    // Another process may write the name as soon as a writer that failed lets go of it, as long as
    // what is there, so that only the handle tells the two files apart: what that process wrote
    // stays, with its folder.
    {
        bool failed = false;
        std::optional<std::string> theirs;
        const auto failing = PATCH_IMPORT(library.Module(), WriteFile,
                                          [&](HANDLE file, auto bytes, DWORD size, auto... rest) {
                                              WriteFile(file, bytes, (size + 1) / 2, rest...);
                                              failed = true;
                                              SetLastError(ERROR_DISK_FULL);
                                              return FALSE;
                                          });
        const auto lettingGo = PATCH_IMPORT(library.Module(), CloseHandle, [&](HANDLE handle) {
            const BOOL closed = CloseHandle(handle);
            if (failed && !theirs) {
                const std::string name = path("d\\new.txt");
                theirs.emplace(exists("d\\new.txt") ? std::filesystem::file_size(name) : 5, 'T');
                std::ofstream(name, std::ios::binary) << *theirs;
            }
            return closed;
        });
        for (const auto& writer : writers) {
            CAPTURE(std::string(writer.function));
            if (!writer.full)
                continue;
            std::filesystem::remove_all(path("d"));
            failed = false;
            theirs.reset();
            CHECK(write(writer, "@d\\new.txt") == *writer.full);
            if (theirs)
                CHECK(contents("d\\new.txt") == *theirs);
            else
                CHECK(!exists("d"));
        }
    }

    // On a full volume the new file goes too, and a file that was there stays, empty as it was.
    const std::optional volume = FullVolumeFolder();
    if (!volume)
        return;
    { std::ofstream(*volume + "\\empty", std::ios::binary); }
    FillVolume(*volume);
    for (const auto& writer : writers) {
        CAPTURE(std::string(writer.function));
        if (!writer.full)
            continue;
        for (const std::string& name : {*volume + "\\a\\b\\new.txt", *volume + "\\empty"}) {
            CAPTURE(name);
            CHECK(write(writer, name) == *writer.full);
            CHECK(FilesIn(*volume) == std::vector<std::string>{"empty", "filler"});
            CHECK(std::filesystem::file_size(*volume + "\\empty") == 0);
        }
    }
}
