#include "tests/file_io/movie.h"

TEST_CASE_FIXTURE(FileMovie, "a file number keeps its pointer from call to call") {
    const Value file = call("kfGetFile", "@new/a.txt", "Write");
    CHECK(result() == 0);
    CHECK(call("kfWriteText", file, "0123456789") == 1);
    const std::tuple<int, const char*, int, int> moves[] = {
        {-3, "End", 1, 7},   {-2, "current", 1, 5}, {1, "", 1, 6},
        {-1, "start", 0, 6}, {12, "S", 1, 12},      {2, "beginning", 1, 2},
    };
    for (const auto& [distance, from, moved, position] : moves) {
        CHECK(call("kfMovePointer", file, distance, from) == moved);
        CHECK(call("kfGetPointer", file) == position);
    }
    CHECK(call("kfReadText", file, 2) == "23");
    CHECK(call("kfWriteText", file, "x") == 1);
    CHECK(call("kfEndFile", file).isVoid());
    call("kfMovePointer", file, 0, "start");
    CHECK(call("kfReadText", file, -1) == "0123x");
    CHECK(call("kfClearFile", file).isVoid());
    CHECK(call("kfWriteUTF8Header", file) == 0);
    CHECK(close(file, "new/a.txt") == "\xEF\xBB\xBF");
}

TEST_CASE_FIXTURE(FileMovie, "kfReadText records nothing when it has nothing to read") {
    const Value file = open("a.txt", "abcd");
    const Value mark = markResult();
    CHECK(call("kfReadText", file, 0) == "");
    CHECK(result() == mark);
    CHECK(call("kfReadText", file, INT32_MAX) == "abcd");
    CHECK(result() == 0);
    markResult();
    CHECK(call("kfReadText", file, -1) == "");
    CHECK(result() == mark);
    CHECK(call("kfReadText", file, 1) == "");
    CHECK(result() == 0);
}

TEST_CASE_FIXTURE(FileMovie, "an insert keeps the rest and leaves the pointer at the end") {
    const std::tuple<int, std::string, std::string> inserts[] = {
        {2, "XY", "abXYcd\0f"s},
        {5, "longer", "abcd\0longerf"s},
        {0, "", "abcd\0f"s},
        {6, "XY", "abcd\0fXY"s},
    };
    for (const auto& [position, text, expected] : inserts) {
        CAPTURE(position);
        const Value file = open("a.txt", "abcd\0f"s, position);
        const Value mark = markResult();
        CHECK(call("kfInsertText", file, text) == 1);
        CHECK(result() == (position < 6 ? 0 : mark));
        CHECK(call("kfGetPointer", file) == expected.size());
        CHECK(close(file, "a.txt") == expected);
    }
}

TEST_CASE_FIXTURE(FileMovie, "lines are written in the chosen style") {
    const Value file = open("a.txt", "");
    for (const char* style : {"Mac", "unix", "linux"}) {
        call("kfReturnStyle", style);
        CHECK(call("kfWriteLine", file, style) == 1);
    }
    call("kfMovePointer", file, 0, "start");
    CHECK(call("kfInsertLine", file, "first") == 1);
    CHECK(close(file, "a.txt") == "first\r\nMac\runix\nlinux\r\n");
}

TEST_CASE_FIXTURE(FileMovie, "every style of line end is read") {
    const Value file = open("a.txt", "a\r\nb\n\rc\r\rd\n\ne\0f\ng"s);
    const std::pair<const char*, int> lines[] = {{"a", 3},  {"b", 6}, {"c", 8},  {"", 9},
                                                 {"d", 11}, {"", 12}, {"e", 16}, {"g", 17}};
    for (const auto& [line, position] : lines) {
        CHECK(call("kfReadLine", file) == line);
        CHECK(result() == 0);
        CHECK(call("kfGetPointer", file) == position);
    }
    call("kfMovePointer", file, 5, "end");
    CHECK(call("kfReadLine", file) == "");
    CHECK(result() == 8);
    CHECK(call("kfGetPointer", file) == 17);
}

TEST_CASE_FIXTURE(FileMovie, "a search ignores case, and stays put when it finds nothing") {
    const Value file = open("a.txt", "x, y" + std::string(300, 'z') + "aABc", 1);
    const std::tuple<const char*, std::string, Value, int> searches[] = {
        {"kfSeekTo", "abC", 1, 305},
        {"kfSeekAfter", "abC", 1, 308},
        {"kfSeekAfter", "", 1, 1},
        {"kfSeekTo", "x", 0, 1},
        {"kfSeekTo", "\f", 0, 1},  // a comma but for the case bit
        {"kfSeekTo", "abcd", 0, 1},
        {"kfSeekAfter", std::string(256, 'Z'), 1, 260},
        {"kfSeekAfter", std::string(257, 'z'), 0, 1},
        {"kfReadChunk", " Y", ",", 4},
        {"kfReadChunk", ", ", "", 3},
        {"kfReadChunk", ";", "", 1},
    };
    for (const auto& [function, text, answer, position] : searches) {
        CAPTURE(text);
        call("kfMovePointer", file, 1, "start");
        const Value mark = markResult();
        CHECK(call(function, file, text) == answer);
        CHECK(call("kfGetPointer", file) == position);
        CHECK(result() == (answer.kind() == HostValueInteger ? mark : position == 1 ? 8 : 0));
    }
}

TEST_CASE_FIXTURE(FileMovie, "a line end or delimiter is found where it straddles two reads") {
    // Reads begin at 512 bytes and double up to 32 KiB.
    for (const int seam : {512, 1536, 32'256, 65'024, 97'792}) {
        for (int length = seam - 3; length <= seam + 1; ++length) {
            CAPTURE(length);
            const std::string text = "<" + std::string(length - 2, 'a') + ">";
            const Value file = open("a.txt", text + "\r\nb" + text);
            CHECK((call("kfReadLine", file) == text));
            CHECK((call("kfReadLine", file) == "b" + text));
            call("kfMovePointer", file, 0, "start");
            CHECK((call("kfReadChunk", file, "\r\nB") == text));
            CHECK(call("kfGetPointer", file) == length + 3);
            call("kfCloseFile", file);
        }
    }
}

TEST_CASE_FIXTURE(FileMovie, "without a mark at the pointer, kfReadUTF8Header goes to the start") {
    const Value file = open("a.txt", "ab\xEF\xBB\xBF\xEF\xBB", 2);
    CHECK(call("kfReadUTF8Header", file) == 1);
    CHECK(call("kfGetPointer", file) == 5);
    CHECK(call("kfReadUTF8Header", file) == 0);
    CHECK(call("kfGetPointer", file) == 0);
}

TEST_CASE_FIXTURE(FileMovie, "a file opened without a w is not written") {
    put("a.txt", "abc");
    const Value file = call("kfGetFile", "@a.txt", "read");
    CHECK(call("kfWriteText", file, "x") == 0);
    CHECK(call("kfInsertText", file, "x") == 0);
    CHECK(call("kfWriteByte", file, 1) == 4);
    call("kfEndFile", file);
    CHECK(call("kfReadText", file, -1) == "abc");
}

TEST_CASE_FIXTURE(FileMovie, "a number that is not open touches no handle of the host") {
    const Value closed = open("a.txt", "");
    put("host.txt", "");
    call("kfCloseFile", closed);
    // Windows is likely to use the same number again.
    const HANDLE hosts = CreateFileA(path("host.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD count = 0;
    REQUIRE(WriteFile(hosts, "host\n", 5, &count, nullptr));
    SetFilePointer(hosts, 1, nullptr, FILE_BEGIN);

    constexpr int Untouched = 1;
    const std::tuple<const char*, std::vector<Value>, Value, int> refusals[] = {
        {"kfMovePointer", {0, "start"}, 0, Untouched},
        {"kfGetPointer", {}, -1, Untouched},
        {"kfSeekTo", {""}, 0, Untouched},
        {"kfReadText", {2}, "", 2},
        {"kfInsertText", {"x"}, 0, Untouched},
        {"kfWriteUTF8Header", {}, 4, Untouched},
        {"kfReadUTF8Header", {}, 0, Untouched},
        {"kfReadLine", {}, "", 8},
        {"kfWriteLine", {"x"}, 0, Untouched},
        {"kfReadChunk", {"s"}, "", 8},
        {"kfReadBin", {-1}, List(), 2},
        {"kfWriteBin", {List(1)}, 0, Untouched},
        {"kfReadULong", {}, 0.0, 2},
        {"kfInsertShort", {1}, 4, 4},
        {"kfEndFile", {}, Value(), Untouched},
        {"kfClearFile", {}, Value(), Untouched},
        {"kfCloseFile", {}, Value(), Untouched},
    };
    for (const Value& number : {closed, Value(HandleToLong(hosts)), Value(0), Value(-1)}) {
        for (auto [function, args, answer, code] : refusals) {
            CAPTURE(function);
            args.insert(args.begin(), number);
            REQUIRE(markResult() == Untouched);
            CHECK(apply(function, args) == answer);
            CHECK(result() == code);
        }
    }
    CHECK(SetFilePointer(hosts, 0, nullptr, FILE_CURRENT) == 1);
    CHECK(CloseHandle(hosts));
    CHECK(contents("host.txt") == "host\n");
}
