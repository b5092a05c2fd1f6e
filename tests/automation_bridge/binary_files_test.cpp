// The Binary wrapper and files.

#include <windows.h>

#include <winioctl.h>

#include <fstream>

#include "host/windows_handle.h"
#include "tests/automation_bridge/helper_movie.h"
#include "tests/support/devices.h"
#include "tests/support/full_volume.h"
#include "tests/support/links.h"

namespace {

// Runs ReadFromFile, AppendToFile and WriteToFile against real files, starting from a ten-byte
// file "data" and a wrapper that holds "XY". A test looks at up to four things: the count
// returned, the failure left on the wrapper, the bytes the wrapper holds, and the contents and
// names in the folder, where a leftover new file would show. Disk errors come from replacing one
// of the library's imported Windows functions for as long as the patch object lives; the test's
// own calls still reach Windows. The fixture is built anew for each test and each subcase, so
// changes to "data" do not carry over.
struct FileMovie : HelperMovie {
    FileMovie() { put("data", "0123456789"); }

    // The path goes in front of the arguments, so a table row holds only what follows it: {-4, 2}
    // becomes method(path, -4, 2). The vector is taken by value because it is changed here.
    Value run(Name method, std::vector<Value> args = {}) const {
        args.insert(args.begin(), path("data"));
        return bytes.apply(method, args);
    }

    // Only the reference is const. A read replaces the bytes in the wrapper, so a later write in
    // the same test would store what was read and not "XY".
    const Value bytes = binary("XY");
};

}  // namespace

// The arguments are an offset and a length, and a void offset means the start. In a ten-byte file
// -4 is offset 6, so {-4, 2} gives "67". An offset of 11 reads nothing and is no failure. {0, 12}
// returns 10 but holds 12 bytes, the last two zero, while {2, 100} holds just the 8 that are
// there. {-11, 12} starts one byte before the file, which takes one off the length: 10 read, 11
// held.
TEST_CASE_FIXTURE(FileMovie, "ReadFromFile takes a part of the file, counted from either end") {
    const struct {
        std::vector<Value> args;
        int read;
        std::string held;
    } cases[] = {{{}, 10, "0123456789"},
                 {{Value(), 3}, 3, "012"},
                 {{-4}, 4, "6789"},
                 {{-4, 2}, 2, "67"},
                 {{2, 100}, 8, "23456789"},
                 {{11}, 0, ""},
                 {{0, -2}, 0, ""},
                 {{INT32_MIN}, 10, "0123456789"},
                 {{0, 12}, 10, "0123456789\0\0"s},
                 {{-11, 12}, 10, "0123456789\0"s}};
    // One wrapper serves all rows, so an empty result also shows that a read of nothing clears
    // what the row before left.
    for (const auto& row : cases) {
        INFO(ListOf(row.args));
        CHECK(run("ReadFromFile", row.args) == row.read);
        CHECK(FailureOf(bytes) == NoFailure);
        CHECK(BytesIn(bytes) == row.held);
    }
}

// The second argument, when 1, ends the file right after the written bytes: {0} gives "XY23456789"
// and {0, 1} gives "XY". An offset of -3 is 7, so only the 7 and the 8 are overwritten. An offset
// of 11 lies one past the end, and the gap is filled with a zero byte.
TEST_CASE_FIXTURE(FileMovie, "AppendToFile writes at the end, or over what is there") {
    const std::pair<std::vector<Value>, std::string> cases[] = {
        {{}, "0123456789XY"},     {{Value(), 1}, "0123456789XY"}, {{0}, "XY23456789"},
        {{0, 1}, "XY"},           {{-3}, "0123456XY9"},           {{-10, 1}, "XY"},
        {{11}, "0123456789\0XY"s}};
    for (const auto& [args, after] : cases) {
        // Each row changes the file, so it is put back first.
        put("data", "0123456789");
        CHECK(run("AppendToFile", args) == 2);
        CHECK(contents("data") == after);
    }
    // An empty wrapper writes nothing, yet the end is still set: the file is cut at offset 4.
    CHECK(binary().call("AppendToFile", path("data"), 4, 1) == 0);
    CHECK(contents("data") == "0123");
    // A file that does not exist is created, here under a name with a letter outside ASCII.
    CHECK(bytes.call("AppendToFile", path("né")) == 2);
    CHECK(contents("né") == "XY");
}

TEST_CASE_FIXTURE(FileMovie, "WriteToFile replaces the file") {
    CHECK(run("WriteToFile") == 2);
    CHECK(contents("data") == "XY");
    // Zero is also the count of a successful write of no bytes, so the count alone does not show a
    // failure.
    CHECK(binary().call("WriteToFile", path("data")) == 0);
    CHECK(contents("data") == "");

    // A device has no end to set.
    CHECK(bytes.call("WriteToFile", "NUL") == 2);
    CHECK(FailureOf(bytes) == NoFailure);
}

TEST_CASE_FIXTURE(FileMovie, "WriteToFile leaves a folder as it is") {
    std::filesystem::create_directory(path("folder"));
    put("folder\\inside", "kept");
    // The folder is named with and without a closing backslash, as both forms must be refused
    // alike.
    for (const std::string& name : {path("folder"), path("folder") + "\\"}) {
        CAPTURE(name);
        CHECK(bytes.call("WriteToFile", name) == 0);
        CHECK(RecordedBy(bytes) == ERROR_ACCESS_DENIED);
        CHECK(contents("folder\\inside") == "kept");
        // No half-made new file may stay behind next to the folder.
        CHECK(names() == std::vector<std::string>{"data", "folder"});
    }
}

// Moving a new file onto the link's own name would turn the link into a plain file and leave the
// old bytes in kept\real.
TEST_CASE_FIXTURE(FileMovie, "WriteToFile through a symbolic link writes where it leads") {
    std::filesystem::create_directory(path("kept"));
    put("kept\\real", "the old bytes");
    const SymbolicLink link(path("link"), "kept\\real");
    CHECK(bytes.call("WriteToFile", path("link")) == 2);
    CHECK(FailureOf(bytes) == NoFailure);
    CHECK(contents("kept\\real") == "XY");
    // Reading "XY" through the link would not prove that it is still a link. Changing the target
    // and seeing the change under the link's name does.
    put("kept\\real", "through the link");
    CHECK(contents("link") == "through the link");
    CHECK(names() == std::vector<std::string>{"data", "kept", "link"});
}

TEST_CASE_FIXTURE(FileMovie, "WriteToFile puts a new file in place only once it is on the disk") {
    // Every subcase ends in the two checks at the bottom: the old bytes are still in "data", and
    // no other name has appeared.
    const std::vector<std::string> alone = {"data"};
    SUBCASE("a failed write") {
        const auto patch = PATCH_IMPORT(library.Module(), WriteFile, Failing(FALSE, ERROR_CRC));
        CHECK(run("WriteToFile") == 0);
        CHECK(RecordedBy(bytes) == ERROR_CRC);
    }
    // The flush comes before the move. If its failure were passed over, the old file could be
    // replaced by bytes that never reached the disk.
    SUBCASE("a failed flush") {
        const auto patch =
            PATCH_IMPORT(library.Module(), FlushFileBuffers, Failing(FALSE, ERROR_WRITE_FAULT));
        run("WriteToFile");
        CHECK(RecordedBy(bytes) == ERROR_WRITE_FAULT);
    }
    SUBCASE("a failed replace") {
        const auto patch =
            PATCH_IMPORT(library.Module(), MoveFileExW, Failing(FALSE, ERROR_WRITE_FAULT));
        run("WriteToFile");
        CHECK(RecordedBy(bytes) == ERROR_WRITE_FAULT);
    }
    // With every open by the library failing, neither a new file nor the old one can be written.
    SUBCASE("no room for a new file") {
        const auto patch = PATCH_IMPORT(library.Module(), CreateFileW,
                                        Failing(INVALID_HANDLE_VALUE, ERROR_DISK_FULL));
        CHECK(run("WriteToFile") == 0);
        CHECK(RecordedBy(bytes) == ERROR_DISK_FULL);
    }
    SUBCASE("a new file that cannot be put in place") {
        const auto patch =
            PATCH_IMPORT(library.Module(), MoveFileExW, Failing(FALSE, ERROR_WRITE_FAULT));
        // There is no old file here. The count is 2 because the bytes were written, and only the
        // recorded failure tells that they are not in place; the name "new" must not exist
        // afterwards.
        CHECK(bytes.call("WriteToFile", path("new")) == 2);
        CHECK(RecordedBy(bytes) == ERROR_WRITE_FAULT);
    }
    CHECK(contents("data") == "0123456789");
    CHECK(names() == alone);
}

TEST_CASE_FIXTURE(FileMovie,
                  "on a full volume, WriteToFile that does not fit leaves the old file") {
    // Where there is no such volume the test ends here without checking anything.
    const std::optional folder = FullVolumeFolder();
    if (!folder)
        return;
    const std::string save = *folder + "\\save";
    { std::ofstream(save, std::ios::binary) << "the old save"; }
    // The old save has to be written and closed before this, since afterwards there is no room for
    // it.
    FillVolume(*folder);

    CHECK(bytes.call("WriteToFile", save) == 0);
    CHECK(RecordedBy(bytes) == ERROR_DISK_FULL);
    CHECK(contents(save) == "the old save");
    // "filler" is what took up the room. A partly written new file would be a third name.
    CHECK(FilesIn(*folder) == std::vector<std::string>{"filler", "save"});
}

TEST_CASE_FIXTURE(FileMovie,
                  "where Windows will not replace the file, WriteToFile writes in place") {
    // A sharing violation from the move leads to writing in place, whereas the write fault in the
    // test above leaves the old file as it was.
    const auto inUse =
        PATCH_IMPORT(library.Module(), MoveFileExW, Failing(FALSE, ERROR_SHARING_VIOLATION));
    // The new file is gone first, so that it does not keep the old one from fitting.
    std::vector<std::string> beside;
    // Each open by the library overwrites the list, so it ends up as the folder stood just before
    // the last open, the one that writes in place.
    const auto inPlace = PATCH_IMPORT(library.Module(), CreateFileW, [&](auto name, auto... rest) {
        beside = names();
        return CreateFileW(name, rest...);
    });
    CHECK(run("WriteToFile") == 2);
    CHECK(FailureOf(bytes) == NoFailure);
    CHECK(contents("data") == "XY");
    CHECK(names() == std::vector<std::string>{"data"});
    CHECK(beside == std::vector<std::string>{"data"});
}

// The first holder shares reading only; the second shares everything, even deletion, so Windows
// itself would let others write. WriteToFile has to refuse in both cases with the same code.
TEST_CASE_FIXTURE(FileMovie, "WriteToFile leaves a file that another program holds open") {
    for (const DWORD sharing :
         {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
        CAPTURE(sharing);
        const OwnedFileHandle holder(CreateFileA(path("data").c_str(), GENERIC_READ, sharing,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
        // Without the open handle a successful write would be correct, so the test cannot go on.
        REQUIRE(holder);
        CHECK(run("WriteToFile") == 0);
        CHECK(RecordedBy(bytes) == ERROR_SHARING_VIOLATION);
        CHECK(contents("data") == "0123456789");
        CHECK(names() == std::vector<std::string>{"data"});
    }
}

// A hard link is a second name for the same file. Moving a new file onto "link" would part the two
// and leave "data" with its old bytes.
TEST_CASE_FIXTURE(FileMovie, "WriteToFile keeps the file's other names and its name's spelling") {
    const std::wstring link = std::filesystem::path(path("link")).wstring();
    REQUIRE(CreateHardLinkW(link.c_str(), std::filesystem::path(path("data")).wstring().c_str(),
                            nullptr));
    CHECK(bytes.call("WriteToFile", path("link")) == 2);
    CHECK(contents("data") == "XY");
    CHECK(names() == std::vector<std::string>{"data", "link"});

    put("Mixed", "old");
    // Windows finds "Mixed" under the name MIXED. The file has to keep the spelling it was created
    // with, not take the one in the call.
    CHECK(bytes.call("WriteToFile", path("MIXED")) == 2);
    CHECK(names() == std::vector<std::string>{"Mixed", "data", "link"});
}

// In its long form a name may end in a dot, and then names another file than without it.
TEST_CASE_FIXTURE(FileMovie, "a name in the long form is taken as it is given") {
    // Without this prefix Windows drops the closing dot, and the write would land in "data".
    const std::string name = "\\\\?\\" + path("data.");
    CHECK(bytes.call("WriteToFile", name) == 2);
    CHECK(FailureOf(bytes) == NoFailure);
    CHECK(contents("data") == "0123456789");
    CHECK(names() == std::vector<std::string>{"data", "data."});
    const Value read = binary();
    CHECK(read.call("ReadFromFile", name) == 2);
    CHECK(BytesIn(read) == "XY");
    CHECK(bytes.call("AppendToFile", name) == 2);
    // The two bytes just appended follow the two written before, which shows that all three
    // methods reach the same file.
    CHECK(read.call("ReadFromFile", name) == 4);
    CHECK(BytesIn(read) == "XYXY");
    CHECK(contents("data") == "0123456789");
    // Only its long form removes it.
    DeleteFileA(name.c_str());
}

namespace {

// A file of `size` bytes that ends in `tail`, sparse, so that the bytes before the end take no
// room.
void PutSparse(const std::string& path, std::int64_t size, std::string_view tail) {
    const OwnedFileHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD returned = 0;
    // The file is marked sparse before the write far out, as otherwise the gap of about 4 GiB
    // could take up real room.
    REQUIRE(
        DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr));
    // The tail starts at size less its own length, so that writing it ends the file at exactly
    // `size`.
    REQUIRE(SetFilePointerEx(file.Get(), {.QuadPart = size - std::int64_t(tail.size())}, nullptr,
                             FILE_BEGIN));
    DWORD written = 0;
    REQUIRE(WriteFile(file.Get(), tail.data(), tail.size(), &written, nullptr));
}

}  // namespace

TEST_CASE_FIXTURE(FileMovie, "a file of 4 GiB or more is read and written at its end") {
    // The 1 is widened before the shift, since a 32-bit integer cannot be shifted by 32.
    constexpr std::int64_t FourGiB = std::int64_t{1} << 32;
    // A 32-bit move lands on 0xFFFFFFFF, which also stands for its failure, at the end of the
    // first and 4 bytes before the end of the second.
    for (const std::int64_t size : {FourGiB - 1, FourGiB + 3, FourGiB + 6}) {
        CAPTURE(size);
        PutSparse(path("large"), size, "tail");
        CHECK(bytes.call("ReadFromFile", path("large"), -4) == 4);
        CHECK(FailureOf(bytes) == NoFailure);
        CHECK(BytesIn(bytes) == "tail");

        const Value written = binary("XY");
        // Offset -2 overwrites the last two bytes, so "tail" becomes "taXY" and the size stays. An
        // offset cut to 32 bits would write near the start instead.
        CHECK(written.call("AppendToFile", path("large"), -2) == 2);
        CHECK(FailureOf(written) == NoFailure);
        CHECK(bytes.call("ReadFromFile", path("large"), -4) == 4);
        CHECK(BytesIn(bytes) == "taXY");
        CHECK(std::filesystem::file_size(path("large")) == size);

        // With no offset the bytes go to the end, so the last four are "XYXY" and the file grows
        // by two.
        CHECK(written.call("AppendToFile", path("large")) == 2);
        CHECK(FailureOf(written) == NoFailure);
        CHECK(bytes.call("ReadFromFile", path("large"), -4) == 4);
        CHECK(BytesIn(bytes) == "XYXY");
        CHECK(std::filesystem::file_size(path("large")) == size + 2);
    }
}

// Offset -11 in ten bytes is -1. ReadFromFile moves such a start up to 0, but here the call fails,
// and the 1 that asks for a new end does not cut the file either.
TEST_CASE_FIXTURE(FileMovie, "an offset before the start of the file writes nothing") {
    CHECK(run("AppendToFile", {-11, 1}) == 0);
    CHECK(FailureOf(bytes) == SystemFailure(ERROR_NEGATIVE_SEEK));
    CHECK(contents("data") == "0123456789");
}

TEST_CASE_FIXTURE(FileMovie, "a file that cannot be opened is recorded, and the bytes stay") {
    CHECK(bytes.call("ReadFromFile", path("missing")) == 0);
    CHECK(FailureOf(bytes) == SystemFailure(ERROR_FILE_NOT_FOUND));
    // A missing folder gives another code than a missing file, and it does so for all three
    // methods, including the two that would create a file.
    for (const char* method : {"ReadFromFile", "WriteToFile", "AppendToFile"}) {
        CHECK(bytes.call(method, path("missing\\data")) == 0);
        CHECK(RecordedBy(bytes) == ERROR_PATH_NOT_FOUND);
    }
    CHECK(BytesIn(bytes) == "XY");
}

TEST_CASE_FIXTURE(FileMovie, "a device or a pipe is a missing file, and nothing waits on it") {
    for (const char* method : {"ReadFromFile", "AppendToFile"}) {
        const DeviceNames devices;
        for (const std::string& name : devices.names) {
            CAPTURE(std::string(method));
            CAPTURE(name);
            // Opening or reading a pipe can block without end, so the call is made through
            // WithinDeadline.
            WithinDeadline(method + (" of " + name), [&] { CHECK(bytes.call(method, name) == 0); });
            CHECK(FailureOf(bytes) == SystemFailure(ERROR_FILE_NOT_FOUND));
        }
    }
    CHECK(BytesIn(bytes) == "XY");
}

TEST_CASE_FIXTURE(FileMovie, "a failing disk is recorded, and the file is closed") {
    // The size is asked for before the old bytes are given up, so they survive this failure.
    SUBCASE("no size") {
        const auto patch = PATCH_IMPORT(library.Module(), GetFileSizeEx, Failing(FALSE, ERROR_CRC));
        CHECK(run("ReadFromFile") == 0);
        CHECK(RecordedBy(bytes) == ERROR_CRC);
        CHECK(BytesIn(bytes) == "XY");
    }
    SUBCASE("no read") {
        const auto patch = PATCH_IMPORT(library.Module(), ReadFile, Failing(FALSE, ERROR_CRC));
        CHECK(run("ReadFromFile") == 0);
        CHECK(RecordedBy(bytes) == ERROR_CRC);
    }
    // Asking for one byte of an empty file is a failure, while asking for 12 of ten bytes is not,
    // since something was read.
    SUBCASE("nothing to read") {
        put("data", "");
        CHECK(run("ReadFromFile", {0, 1}) == 0);
        CHECK(RecordedBy(bytes) == ERROR_HANDLE_EOF);
    }
    // Had the end been set after the failed write, the file would be cut at offset 1 and hold just
    // "0".
    SUBCASE("no write, and so no new end") {
        const auto patch = PATCH_IMPORT(library.Module(), WriteFile, Failing(FALSE, ERROR_CRC));
        CHECK(run("AppendToFile", {1, 1}) == 0);
        CHECK(RecordedBy(bytes) == ERROR_CRC);
        CHECK(contents("data") == "0123456789");
    }
    SUBCASE("a short write") {
        // This WriteFile reports success but writes a single byte, however many were asked for.
        // The library has to compare the counts: it returns 1, records a full disk and keeps the
        // old file.
        const auto patch = PATCH_IMPORT(library.Module(), WriteFile,
                                        [](HANDLE file, const void* data, DWORD, auto... rest) {
                                            return WriteFile(file, data, 1, rest...);
                                        });
        CHECK(run("WriteToFile") == 1);
        CHECK(RecordedBy(bytes) == ERROR_DISK_FULL);
        CHECK(contents("data") == "0123456789");
    }
    // Windows refuses to delete a file that is open without shared deletion, so this shows that
    // every failure path closed its handle.
    CHECK(DeleteFileA(path("data").c_str()));
}

TEST_CASE_FIXTURE(FileMovie, "wrong arguments touch no file") {
    const Value file = path("data");
    for (const char* method : {"ReadFromFile", "AppendToFile"}) {
        // The code carries the number of arguments taken: 1 when there are too few, 3 when there
        // are too many. The string "0" and the float 1.0 are not converted to integers. The path
        // is a real one, so a check made after opening would show in the file.
        CheckRefusals(bytes, {{method, {}, HostErrArgCount + 1},
                              {method, {file, 0, 0, 0}, HostErrArgCount + 3},
                              {method, {1}, HostErrStringExpected},
                              {method, {file, "0"}, HostErrIntegerExpected},
                              {method, {file, 0, 1.0}, HostErrIntegerExpected}});
    }
    CheckRefusals(bytes, {{"WriteToFile", {file, 0}, HostErrArgCount + 1},
                          {"WriteToFile", {Value()}, HostErrStringExpected}});
    CHECK(contents("data") == "0123456789");
}

TEST_CASE_FIXTURE(FileMovie,
                  "a file named in the device namespace is read and replaced as a file") {
    for (const std::string& name : {"\\\\.\\" + path("data"), "\\\\?\\" + path("data")}) {
        CAPTURE(name);
        // The round before left "XY" in the file.
        put("data", "0123456789");
        // The read uses a wrapper of its own, so that `bytes` still holds "XY" for the writes.
        CHECK(binary().call("ReadFromFile", name, 2, 3) == 3);
        CHECK(bytes.call("AppendToFile", name) == 2);
        CHECK(contents("data") == "0123456789XY");
        {
            // A save that fails leaves the old file, which only a new file beside it can promise.
            const auto patch =
                PATCH_IMPORT(library.Module(), WriteFile, Failing(FALSE, ERROR_WRITE_FAULT));
            CHECK(bytes.call("WriteToFile", name) == 0);
            CHECK(RecordedBy(bytes) == ERROR_WRITE_FAULT);
            CHECK(contents("data") == "0123456789XY");
        }
        CHECK(bytes.call("WriteToFile", name) == 2);
        CHECK(FailureOf(bytes) == NoFailure);
        CHECK(contents("data") == "XY");
        CHECK(names() == std::vector<std::string>{"data"});
    }
}

TEST_CASE_FIXTURE(FileMovie, "a volume or a whole disk is no file, even where it opens as one") {
    // Under Wine these open as handles of no known type; Windows gives them the disk type.
    const auto asDisk =
        PATCH_IMPORT(library.Module(), GetFileType, [](auto) -> DWORD { return FILE_TYPE_DISK; });
    int writes = 0;
    // Counts the library's writes and passes them on. The count must still be zero at the end, as
    // a single write here would go to a raw volume or disk.
    const auto writing = PATCH_IMPORT(library.Module(), WriteFile, [&](auto... args) {
        ++writes;
        return WriteFile(args...);
    });
    for (const char* name : {"\\\\.\\C:", "\\\\.\\PhysicalDrive0"}) {
        CAPTURE(std::string(name));
        for (const char* method : {"ReadFromFile", "AppendToFile"}) {
            CHECK(bytes.call(method, name) == 0);
            CHECK(FailureOf(bytes) == SystemFailure(ERROR_FILE_NOT_FOUND));
        }
        // WriteToFile gives the same code as for a folder, where the other two report a missing
        // file.
        CHECK(bytes.call("WriteToFile", name) == 0);
        CHECK(RecordedBy(bytes) == ERROR_ACCESS_DENIED);
    }
    CHECK(writes == 0);
    CHECK(BytesIn(bytes) == "XY");
}
