/*
 * Checks how the library presents itself to a host: its method table, the products, versions and
 * services it accepts, the settings that instances share, and the error codes it passes on. Cases
 * about other hosts build their own movie, because product, version and withheld services are set
 * before the script is made.
 */
#include "standin_host/system_md5.h"
#include "tests/file_io/movie.h"

TEST_CASE_FIXTURE(FileMovie, "the method table is the published one") {
    CHECK(library.Methods().size() == 1 + 61);
    CHECK(library.FindMethod("kfInsertULong")->selector == 61);
    CHECK(library.MethodTableText().starts_with("xtra KessFile\nnew object me\n\n* kfFileResult"));
    // The hash covers the whole text, so a changed name, order or space anywhere fails here.
    CHECK(SystemMd5(library.MethodTableText()) == "a4224502f5e84b6e0df055a75d0a83da");
    CHECK(result() == 0);
}

TEST_CASE("only Director from version 11 on has UTF-8 strings") {
    // The product is compared without regard to case. In the version, 0xB1 is the digit 1 (0x31)
    // with its top bit set, so "1\xB1" must not be read as 11.
    const std::tuple<const char*, const char*, bool> hosts[] = {
        {"DIRECTOR", "11.5", true}, {"Director", "12", true},      {"Director", "10.1", false},
        {"Director", "8.5", false}, {"Director", "1", false},      {"Director", "1\xB1", false},
        {"Director", "", false},    {"Another host", "12", false},
    };
    for (const auto& [product, version, isUnicode] : hosts) {
        CAPTURE(version);
        FileMovie movie({.product = product, .version = version});
        movie.put("a.txt", "\xE9");
        CHECK(movie.call("kfReadFile", movie.path("a.txt")) == (isUnicode ? "é" : "\xE9"));
    }
}

TEST_CASE("an instance needs every service but the 3D one, and Director's only on Director") {
    // The pointer only carries the service's type and is null in all the calls below, so it must
    // not be followed.
    const auto creates = []<class Service>(Service*, const char* product) {
        TestMovie movie("KessFile", {.product = product});
        movie.Withhold<Service>();
        return CODE_OF(movie.library.NewScript()) == S_OK;
    };
    const auto check = [&](bool onDirector, bool elsewhere, auto*... services) {
        CHECK(((creates(services, "Director") == onDirector) && ...));
        CHECK(((creates(services, "Another host") == elsewhere) && ...));
    };
    std::apply(check, std::tuple<bool, bool, IHostValues*, IHostAuxServices*, IHostHandles*>(
                          false, false, {}, {}, {}));
    std::apply(check, std::tuple<bool, bool, IHostRuntime*, IHostColors*, IHostDates*>(false, true,
                                                                                       {}, {}, {}));
    check(true, true, static_cast<IHost3DValues*>(nullptr));
}

TEST_CASE_FIXTURE(FileMovie, "a second instance resets two settings and takes nothing away") {
    const Value file = open("a.bin", "");
    call("kfSetCodePage", 1251);
    call("kfByteOrder", "motorola");
    call("kfReturnStyle", "unix");
    library.NewScript();

    // The short comes out low byte first and the line ends in CR LF, so both settings were reset.
    // The file number still works, and the code page is still 1251, where ж is E6.
    call("kfWriteShort", file, 1);
    call("kfWriteLine", file, "");
    library.DropSharedScript();
    CHECK(call("kfWriteText", file, "\xE6") == 1);
    CHECK(close(file, "a.bin") == "\1\0\r\n\xE6"s);
    CHECK(call("kfWriteFile", "@b.txt", "ж") == 0);
    CHECK(contents("b.txt") == "\xE6");
}

TEST_CASE_FIXTURE(FileMovie, "the host's refusals end the call with the host's code") {
    CHECK(CODE_OF(call("kfWriteFile", "@a.txt", "text", 5)) == HostErrStringExpected);
    CHECK(CODE_OF(call("kfWriteList", "@a.txt")) == HostErrBadValue);
    CHECK(CODE_OF(call("kfMovePointer", "one", 0, 5)) == HostErrIntegerExpected);
    // The surplus argument was refused before the file was created.
    CHECK(!exists("a.txt"));

    Refuse("ReturnText");
    CHECK(CODE_OF(call("kfReadList", "@a.txt", Key)) == HostErrGeneric);
    CHECK(CODE_OF(call("kfGetFile", "@a.txt", "w")) == HostErrGeneric);
    Allow("ReturnText");
    // A handle kept by the refused kfGetFile would stand in the way of this write.
    CHECK(call("kfWriteFile", "@a.txt", "not left open") == 0);
}
