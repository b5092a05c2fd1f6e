#include <filesystem>

#include "standin_host/noise.h"
#include "standin_host/system_md5.h"
#include "tests/support/devices.h"
#include "tests/support/import_patch.h"
#include "tests/support/test_movie.h"

namespace {

// The base loads the library before the member md5 makes its instance from it. Each case and each
// pass through a subcase gets a new Movie, so an operation refused in one stays refused only
// there.
struct Movie : TestMovie {
    Movie() : TestMovie("vexoMD5") {}

    // The order matters: getLastError tells of the digest call just before it on the same
    // instance.
    void checkUnusable(const std::string& name) const {
        CAPTURE(name);
        CHECK(md5.call("getFileMD5", path(name)) == "");
        CHECK(md5.call("getLastError") == -2);
    }

    const Value md5 = xtra("vexoMD5").call("new");
};

}  // namespace

TEST_CASE_FIXTURE(Movie, "the method table declares the three methods") {
    CHECK(library.MethodTableText() ==
          "xtra vexoMD5 -- version 1.1.0\n"
          "new object me\n"
          "getFileMD5 object me, string filePath -- encodes a file\n"
          "getStringMD5 object me, string encodingText -- create MD5 string from encodingText\n"
          "getLastError object me -- get last error\n");
}

TEST_CASE_FIXTURE(Movie, "strings and files have the digests of RFC 1321") {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : suite) {
        // The file is written again for each message, so the first pass also covers a file of no
        // bytes.
        put("message.txt", message);
        CHECK(md5.call("getStringMD5", message) == digest);
        CHECK(md5.call("getFileMD5", path("message.txt")) == digest);
        CHECK(md5.call("getLastError") == 0);
    }
}

TEST_CASE_FIXTURE(Movie, "megabytes of any bytes have the digest that Windows gives") {
    // One byte more than 46,875 blocks of 64, so the last block is nearly empty.
    const std::string bytes = Noise(3'000'001);
    put("large.bin", bytes);
    CHECK(md5.call("getFileMD5", path("large.bin")) == SystemMd5(bytes));
    CHECK(md5.call("getStringMD5", bytes) == SystemMd5(bytes));
}

TEST_CASE_FIXTURE(Movie, "a file that cannot be read to its end has no digest") {
    put("file.bin", std::string(1'000'000, 'x'));

    SUBCASE("missing, or a folder") {
        checkUnusable("missing.bin");
        // An empty name gives the path of the scratch folder itself.
        checkUnusable("");
    }
    SUBCASE("refused by the host") {
        Refuse("SetPathText");
        checkUnusable("file.bin");
    }
    SUBCASE("held by someone else") {
        // A share mode of 0 keeps everyone else from opening the file until the holder is closed.
        const HANDLE holder = CreateFileA(path("file.bin").c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        checkUnusable("file.bin");
        CloseHandle(holder);
    }
    SUBCASE("failing part-way") {
        int reads = 0;
        const auto badDisk =
            PATCH_IMPORT(GetModuleHandleA("msvcrt.dll"), ReadFile, [&](auto... args) {
                SetLastError(ERROR_CRC);
                // Reads 1 and 2 go through to the real function and the third fails with
                // ERROR_CRC. By then part of the file has been digested, and that partial digest
                // must not come out.
                return ++reads < 3 && ReadFile(args...);
            });
        checkUnusable("file.bin");
    }
}

TEST_CASE_FIXTURE(Movie, "a device or a pipe has no digest, and nothing waits on it") {
    const DeviceNames devices;
    for (const std::string& name : devices.names) {
        CAPTURE(name);
        // Opening or reading a pipe or console can block for good, so the call is given a
        // deadline.
        WithinDeadline("getFileMD5 of " + name, [&] { CHECK(md5.call("getFileMD5", name) == ""); });
        CHECK(md5.call("getLastError") == -2);
    }
}

TEST_CASE_FIXTURE(Movie, "the last error is each instance's own, until its next digest") {
    checkUnusable("missing.bin");
    // A new instance starts at 0, and making it must not clear the error of the first, which the
    // next line reads again.
    CHECK(xtra("vexoMD5").call("new").call("getLastError") == 0);
    CHECK(md5.call("getLastError") == -2);
    md5.call("getStringMD5", "");
    CHECK(md5.call("getLastError") == 0);
}

TEST_CASE_FIXTURE(Movie, "the host's failures end the call with the host's code") {
    CHECK(CODE_OF(md5.call("getFileMD5", 5)) == HostErrStringExpected);
    CHECK(CODE_OF(md5.call("getStringMD5")) == HostErrBadValue);
    // Refused one at a time, and allowed again before the next pass, so that each failure is seen
    // alone. The code must come through wherever in the call the refusal falls.
    for (const char* operation : {"BorrowText", "TextLength", "ReturnText", "MakeText"}) {
        Refuse(operation);
        CHECK(CODE_OF(md5.call("getStringMD5", "abc")) == HostErrGeneric);
        Allow(operation);
    }
    Refuse("CreateHostObject");
    CHECK(CODE_OF(xtra("vexoMD5").call("new")) == HostErrGeneric);
}

TEST_CASE_FIXTURE(Movie, "a file named in the device namespace has its digest") {
    put("file.bin", "abc");
    // A name in the verbatim form is taken as it stands, and in the device namespace no name of a
    // file is a device's: a file may be called NUL there.
    const std::wstring nul = L"\\\\?\\" + std::filesystem::path(path("NUL")).wstring();
    const HANDLE made = CreateFileW(nul.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(made != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(made, "abc", 3, &written, nullptr);
    // Opened without sharing, so it has to be closed before the library can read the file.
    CloseHandle(made);
    for (const std::string& name : {"\\\\.\\" + path("file.bin"), "\\\\?\\" + path("file.bin"),
                                    "\\\\?\\" + path("NUL"), "\\\\.\\" + path("NUL")}) {
        CAPTURE(name);
        CHECK(md5.call("getFileMD5", name) == "900150983cd24fb0d6963f7d28e17f72");
        CHECK(md5.call("getLastError") == 0);
    }
    // The verbatim form is needed here too, since the plain name would mean the device.
    CHECK(DeleteFileW(nul.c_str()));
}
