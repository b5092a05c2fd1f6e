/*
 * Drives the byte and number functions through a movie and checks their answers, the codes from
 * result() and the bytes left in the file. Functions ending in File take a name and finish in one
 * call, while the others share a file number from open() and a pointer that moves from call to
 * call. Settings and refusals stay in force until changed, so the order of calls within a case
 * matters.
 */
#include <limits>

#include "tests/file_io/movie.h"

namespace {

// Each byte counts from 0 to 255; as a signed char, 0xC3 would enter the list as -61.
Value ByteList(std::string_view bytes) {
    const Value list = List();
    for (const unsigned char byte : bytes)
        list.append(byte);
    return list;
}

}  // namespace

TEST_CASE_FIXTURE(FileMovie, "byte lists are neither converted nor cut at a zero") {
    // The low eight bits of a number are written, so 256 gives 00, 257 gives 01 and -1 gives FF,
    // and the text counts as 0.
    CHECK(call("kfWriteBinFile", "@a.bin", List(256, 257, -1, "no number", 0xC3)) == 0);
    CHECK(call("kfAppendBinFile", "@a.bin", List(0, 9)) == 0);
    CHECK(call("kfInsertBinFile", "@a.bin", List(8, 0)) == 0);
    CHECK(call("kfInsertBinFile", "@a.bin", List()) == 0);
    CHECK(contents("a.bin") == FromHex("0800 0001FF00C3 0009"));

    const HeldForReading held(path("a.bin"));
    CHECK(call("kfReadBinFile", "@a.bin") == List(8, 0, 0, 1, 255, 0, 0xC3, 0, 9));
    CHECK(call("kfAppendBinFile", "@new.bin", List()) == 0);
    CHECK(contents("new.bin") == "");
}

TEST_CASE_FIXTURE(FileMovie, "kfReadBin moves the pointer by what it gives") {
    const std::string bytes = Noise(70'000);
    const Value file = open("a.bin", bytes);
    // A row holds the count asked for, the bytes given and the code. A count of 0 gives code 2,
    // and -1 gives the rest, 70,000 - 40,002 = 29,998.
    const std::tuple<int, int, int> reads[] = {
        {2, 2, 0}, {0, 0, 2}, {40'000, 40'000, 0}, {-1, 29'998, 0}, {5, 0, 0}};
    int position = 0;
    for (const auto& [count, given, code] : reads) {
        CAPTURE(count);
        CHECK((call("kfReadBin", file, count) == ByteList(bytes.substr(position, given))));
        CHECK(result() == code);
        CHECK(call("kfGetPointer", file) == (position += given));
    }
}

TEST_CASE_FIXTURE(FileMovie, "without a block, bytes are written in pieces but not inserted") {
    const std::string bytes = Noise(40'000);
    const Value list = ByteList(bytes);
    const Value mark = markResult();
    put("a.bin", bytes + "longer");
    Refuse("AllocBlock");

    CHECK(call("kfWriteBinFile", "@a.bin", list) == 0);
    CHECK(call("kfAppendBinFile", "@a.bin", List(1)) == 0);
    CHECK(call("kfInsertBinFile", "@a.bin", List(2)) == 6);
    CHECK((contents("a.bin") == bytes + "\1"));
    CHECK(result() == mark);

    const Value file = open("b.bin", "abc");
    // The same list was written above without a block, so the 6 comes from b.bin being open under
    // a number.
    CHECK(call("kfWriteBinFile", "@b.bin", list) == 6);
    CHECK(call("kfWriteBin", file, List(0)) == 1);
    CHECK(call("kfInsertBin", file, List(1)) == 0);
    Allow("AllocBlock");
    CHECK(call("kfInsertBin", file, List(0, 2)) == 1);
    CHECK(close(file, "b.bin") == "\0\0\2bc"s);
}

TEST_CASE_FIXTURE(FileMovie, "numbers are written, inserted and read in either byte order") {
    // Values lose their fraction and then keep only the bits that fit: 4294967554 is 2^32 + 258
    // and gives 00000102.
    const std::tuple<std::string, Value, const char*, Value> numbers[] = {
        {"Byte", 200, "C8", -56},
        {"UByte", -1, "FF", 255},
        {"Short", -2, "FFFE", -2},
        {"UShort", 0x1FEFF, "FEFF", 65279},
        {"Long", -258, "FFFFFEFE", -258},
        {"ULong", 4294967294.9, "FFFFFFFE", 4294967294.0},
        {"ULong", -1.5, "FFFFFFFF", 4294967295.0},
        {"ULong", 4294967554.0, "00000102", 258.0},
        {"ULong", 1e300, "00000000", 0.0},
        {"ULong", std::numeric_limits<double>::quiet_NaN(), "00000000", 0.0},
    };
    for (const char* order : {"Motorola", "intel"}) {
        call("kfByteOrder", order);
        for (const auto& [type, written, bigEndian, read] : numbers) {
            CAPTURE(type);
            std::string bytes = FromHex(bigEndian);
            if (order == "intel"s)
                std::ranges::reverse(bytes);

            // The pointer starts at 1, so the write replaces the b, and the insertion at the start
            // puts the same bytes before the a.
            const Value file = open("a.bin", "ab", 1);
            CHECK(call(("kfWrite" + type).c_str(), file, written) == 0);
            call("kfMovePointer", file, 0, "start");
            CHECK(call(("kfInsert" + type).c_str(), file, written) == 0);
            call("kfMovePointer", file, 0, "start");
            CHECK(call(("kfRead" + type).c_str(), file) == read);
            CHECK(close(file, "a.bin") == bytes + "a" + bytes);
        }
    }
}

TEST_CASE_FIXTURE(FileMovie, "a number with too few bytes left is 0") {
    const Value file = open("a.bin", "abc");
    CHECK(call("kfReadLong", file) == 0);
    CHECK(result() == 2);
    CHECK(call("kfGetPointer", file) == 3);
}
