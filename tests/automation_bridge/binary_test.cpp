// The Binary wrapper's bytes: by index, as text, and on their way through COM.

#include "tests/automation_bridge/helper_movie.h"

// Covers the bytes of a Binary wrapper through its elements, ranges, hex form, text, searches and
// the trip through COM. The contents type and the code page belong to the wrapper's state beside
// the bytes: they decide how String converts and what COM receives, so the tests set them before
// the text. A wrong index or argument raises an error, read with CODE_OF, while memory or
// conversion that fails is recorded on the wrapper and leaves its bytes alone.
TEST_CASE_FIXTURE(HelperMovie, "a new Binary wrapper is empty, and of the type asked for") {
    // The first is the name asked for, the second the type shown. SafeArray is a second name for
    // Binary.
    const std::pair<const char*, std::string> kinds[] = {{"Binary", "Binary"},
                                                         {"SafeArray", "Binary"},
                                                         {"UnicodeString", "UnicodeString"},
                                                         {"MBCSString", "MBCSString"}};
    for (const auto& [kind, type] : kinds) {
        const Value bytes = wrapper(kind);
        CHECK(bytes.display() == "< Tamberlo, " + type + ", Size: 0 byte(s) >");
        CHECK(bytes.get("ContentsType") == Symbol(type));
        CHECK(bytes.get("HexString") == "");
        CHECK(bytes.get("String") == "");
        for (const char* property : {"Value", "Media", "Picture"})
            CHECK(bytes.get(property).isVoid());
        CHECK(FailureOf(bytes) == NoFailure);
    }
    // String can be read from both wrappers, but only the MBCSString one lists it.
    CHECK(ListsProperties(binary(), {"Count", "HexString"}));
    CHECK(ListsProperties(wrapper("MBCSString"), {"Count", "HexString", "String"}));
}

TEST_CASE_FIXTURE(HelperMovie, "bytes that come into use are zero") {
    const Value bytes = binary("\1\2\3\4");
    bytes.call("Resize", 2);
    // Growing again must not bring back the 03 and 04 that were cut off.
    bytes.call("Resize", 4);
    CHECK(bytes.get("HexString") == "01020000");

    // A size that cannot be had is recorded, and the bytes stay as they were.
    bytes.call("Resize", INT32_MAX);
    CHECK(FailureOf(bytes) == SystemFailure(ERROR_OUTOFMEMORY));
    CHECK(bytes.get("HexString") == "01020000");

    // Unlike Resize, Allocate keeps nothing of the old bytes.
    bytes.call("Allocate", 3);
    CHECK(bytes.get("HexString") == "000000");
    CHECK(bytes.call("Size", "ignored") == 3);
    bytes.call("Clear");
    CHECK(bytes.call("Count") == 0);
}

TEST_CASE_FIXTURE(HelperMovie, "elements are read and written by index") {
    const Value bytes = binary("abcde");
    // -1 is stored as FF, and all three properties read it back as 255, SignedByte too.
    bytes.set("SignedByte", -1, {1});
    for (const char* property : {"Byte", "SignedByte", "UnsignedByte"})
        CHECK(bytes.get(property, {1}) == 255);
    CHECK(bytes.call("GetAt", 1) == 255);

    // Only the low byte is kept, so 0x141 stores 41, the letter A.
    bytes.call("SetAt", 1, 0x141);
    bytes.call("SetAt", 2, "B");
    // The second wide character is bytes 3 and 4. The value is cut to 16 bits, F2F1, and stored
    // low byte first as F1 F2.
    bytes.set("WideChar", 0x1F2F1, {2});
    bytes.set("Char", 0, {5});
    CHECK(bytes.get("HexString") == "4142F1F200");
    CHECK(bytes.get("WideChar", {2}) == 0xF2F1);
    CHECK(bytes.get("Char", {2}) == "B");
    CHECK(bytes.get("Char", {5}) == "");
    CHECK(bytes.countOf("Char") == 5);
    // Five bytes hold two whole wide characters; the odd one at the end does not count.
    CHECK(bytes.countOf("WideChar") == 2);
    CHECK(CODE_OF(bytes.countOf("HexString")) == HostErrPropertyNotFound);
}

TEST_CASE_FIXTURE(HelperMovie, "a range is a copy, with the settings of its source") {
    const Value bytes = binary("abcde");
    bytes.set("ContentsType", 2);
    bytes.set("CodePage", 1251);
    // Both ends are included and counted from 1, so {2, 4} is "bcd".
    const Value range = bytes.get("Byte", {2, 4});
    CHECK(range.display() == "< Tamberlo, MBCSString, Size: 3 byte(s) >");
    CHECK(range.get("CodePage") == 1251);
    range.call("MakeUpper");
    CHECK(BytesIn(range) == "BCD");

    // The letters are still small here, so MakeUpper on the range did not reach its source.
    CHECK(BytesIn(bytes.get("WideChar", {2, 2})) == "cd");
    // A last index before the first gives an empty range and no error.
    CHECK(BytesIn(bytes.get("Byte", {5, 1})) == "");
    CHECK(bytes.get("Char", {2, 3}) == "bc");
    CHECK(bytes.get("Char", {3, 2}) == "");
    CHECK(bytes.get("Whatever", {1, 2}).isVoid());

    // A Byte range is a new wrapper, so it fails when the host will not create an object.
    Refuse("CreateHostObject");
    CHECK(CODE_OF(bytes.get("Byte", {1, 2})) == HostErrException);
}

TEST_CASE_FIXTURE(HelperMovie, "indexes are checked before the name, and the value last") {
    const Value bytes = binary("abcde");
    // "Whatever" with index 6 reports the index, as five bytes have no sixth, while Count with the
    // valid index 1 gets as far as its name. No index at all, or three of them, reports the
    // property even where 9 is out of range.
    const Refusal reads[] = {
        {"Byte", {0}, HostErrBadValue},          {"Byte", {6}, HostErrBadValue},
        {"Byte", {INT32_MIN}, HostErrBadValue},  {"Byte", {1, 6}, HostErrBadValue},
        {"Byte", {1.0}, HostErrIntegerExpected}, {"Char", {1, "2"}, HostErrIntegerExpected},
        {"WideChar", {3}, HostErrBadValue},      {"WideChar", {1, 3}, HostErrBadValue},
        {"Whatever", {6}, HostErrBadValue},      {"Count", {1}, HostErrPropertyNotFound},
        {"Byte", {}, HostErrPropertyNotFound},   {"Byte", {9, 9, 9}, HostErrPropertyNotFound}};
    for (const Refusal& read : reads) {
        INFO(std::string(read.method), ListOf(read.args));
        CHECK(CODE_OF(bytes.get(read.method, read.args)) == read.code);
    }
    // Both the index and the value are wrong here, and the index is the one reported.
    CHECK(CODE_OF(bytes.set("Byte", List(), {6})) == HostErrBadValue);
    CHECK(CODE_OF(bytes.set("WideChar", 1, {3})) == HostErrBadValue);
    CHECK(CODE_OF(bytes.set("WideChar", "a", {1})) == HostErrIntegerExpected);
    CHECK(CODE_OF(bytes.set("Char", "é", {1})) == HostErrIntegerExpected);
    CHECK(CODE_OF(bytes.set("Byte", 1, {1, 2})) == HostErrPropertyNotFound);
    CHECK(CODE_OF(bytes.set("Count", 1)) == HostErrPropertyNotFound);
    CHECK(CODE_OF(bytes.set("String", 1)) == HostErrStringExpected);
    CHECK(CODE_OF(bytes.set("HexString", 1)) == HostErrStringExpected);
    CHECK(CODE_OF(bytes.set("ContentsType", 3)) == HostErrBadValue);
    CHECK(CODE_OF(bytes.set("ContentsType", "Binary")) == HostErrSymbolExpected);
    // An unknown symbol raises no error, and the text still reads as before.
    bytes.set("ContentsType", Symbol("Whatever"));
    CHECK(bytes.get("String") == "abcde");
}

TEST_CASE_FIXTURE(HelperMovie, "a Binary wrapper refuses wrong arguments") {
    const Value bytes = binary("abc");
    // SetAt with index 0 and a list reports the index, since the value is looked at last. A string
    // is accepted as a value only when it holds one character, so "" and "ab" are refused like a
    // wrong type.
    CheckRefusals(bytes, {{"Clear", {1}, HostErrArgCount},
                          {"Resize", {}, HostErrArgCount + 1},
                          {"Resize", {1.0}, HostErrIntegerExpected},
                          {"Resize", {-1}, HostErrBadValue},
                          {"Allocate", {1, 2}, HostErrArgCount + 1},
                          {"Allocate", {-1}, HostErrBadValue},
                          {"GetAt", {}, HostErrArgCount + 1},
                          {"GetAt", {4}, HostErrBadValue},
                          {"SetAt", {1}, HostErrArgCount + 2},
                          {"SetAt", {0, List()}, HostErrBadValue},
                          {"SetAt", {1, ""}, HostErrIntegerExpected},
                          {"SetAt", {1, "ab"}, HostErrIntegerExpected},
                          {"SearchReplace", {"a"}, HostErrArgCount + 2},
                          {"SearchReplace", {"a", "b", 1, 1}, HostErrArgCount + 3},
                          {"SearchReplace", {"a", 1}, HostErrStringExpected},
                          {"SearchReplace", {"a", "b", Value()}, HostErrIntegerExpected},
                          {"MakeUpper", {1}, HostErrArgCount},
                          {"Find", {}, HostErrArgCount + 1},
                          {"FindReverse", {"a", 1, 1, 1}, HostErrArgCount + 4},
                          {"Find", {1}, HostErrStringExpected},
                          {"Find", {"a", Value()}, HostErrIntegerExpected}});
    CHECK(BytesIn(bytes) == "abc");
}

TEST_CASE_FIXTURE(HelperMovie, "HexString skips what is no digit") {
    const Value bytes = binary("longer than what follows");
    // A digit left without a partner becomes the high half of its byte, so the last 6 of "4a 4B:6"
    // gives 60. The last row holds the characters directly before and after 0-9, A-F and a-f,
    // where a wrong bound would let one in.
    const std::pair<const char*, const char*> cases[] = {
        {"4a 4B:6", "4A4B60"}, {"09afAF", "09AFAF"}, {"f", "F0"}, {"/:@G`gé", ""}};
    for (const auto& [written, read] : cases) {
        bytes.set("HexString", written);
        CHECK(bytes.get("HexString") == read);
    }
}

TEST_CASE("String converts by the contents type, the code page and the host") {
    // Binary keeps the bytes of the text as they come, zero byte included. UnicodeString stores
    // UTF-16 with the low byte first, so the emoji becomes the pair 3DD8 00DE. MBCSString uses the
    // code page, where 1251 has Ж at C6. With host version 10.1 the script's own text is in single
    // bytes, so C6 goes in and 1604 is stored.
    const struct {
        const char *version, *kind;
        int codePage;
        std::string text, hex;
    } cases[] = {{"11.5", "Binary", 1251, "Ж\0z"s, "D096007A"},
                 {"11.5", "UnicodeString", 1251, "Ж😀", "16043DD800DE"},
                 {"11.5", "MBCSString", 1251, "Жz", "C67A"},
                 {"11.5", "MBCSString", CP_UTF8, "\xFF", "FF"},
                 {"10.1", "UnicodeString", 1251, "\xC6z", "16047A00"},
                 {"10.1", "MBCSString", 1251, "\xC6z", "C67A"}};
    for (const auto& row : cases) {
        CAPTURE(row.hex);
        // The host version is fixed when the movie is made, so every row needs its own.
        HelperMovie movie({.version = row.version});
        const Value bytes = movie.wrapper(row.kind);
        // The code page has to be set before String, which converts with it at once.
        bytes.set("CodePage", row.codePage);
        bytes.set("String", row.text);
        CHECK(bytes.get("HexString") == row.hex);
        CHECK(bytes.get("String") == row.text);
    }
}

TEST_CASE_FIXTURE(HelperMovie, "a string that cannot be made or converted is recorded") {
    const Value bytes = binary("abc");
    FailAllocation(1);
    CHECK(bytes.get("String").isVoid());
    CHECK(RecordedBy(bytes) == ERROR_OUTOFMEMORY);

    bytes.set("ContentsType", Symbol("MBCSString"));
    // The system knows no such code page, so the conversion fails and "abc" stays.
    bytes.set("CodePage", 12345);
    bytes.set("String", "new");
    CHECK(RecordedBy(bytes) == ERROR_INVALID_PARAMETER);
    CHECK(BytesIn(bytes) == "abc");
}

TEST_CASE_FIXTURE(HelperMovie, "Find and FindReverse give positions from 1") {
    // Only the six bytes before the zero are searched, so "z" is not found.
    const Value bytes = binary("abcB\xC9-\0z"s);
    // The second argument is the start and a third of 1 makes case count. Without it "b" matches
    // at 2 and 4; from 3 it is found forwards at 4 and backwards at 2. A start of 0 or below
    // counts as none given. The empty string is found at 1 forwards and at 7 backwards, one past
    // the last byte searched.
    const struct {
        std::vector<Value> args;
        int forwards, backwards;
    } cases[] = {{{"b"}, 2, 4},
                 {{"b", 3}, 4, 2},
                 {{"b", -5}, 2, 4},
                 {{"b", 0, 1}, 2, 2},
                 {{"b", INT32_MAX}, 0, 4},
                 {{"é-"}, 5, 5},
                 {{"é", 0, 1}, 0, 0},
                 {{"z"}, 0, 0},
                 {{"abcbé-x"}, 0, 0},
                 {{""}, 1, 7}};
    for (const auto& row : cases) {
        INFO(ListOf(row.args));
        CHECK(bytes.apply("Find", row.args) == row.forwards);
        CHECK(bytes.apply("FindReverse", row.args) == row.backwards);
    }
    CHECK(binary().call("FindReverse", "a") == 0);
}

TEST_CASE_FIXTURE(HelperMovie, "replacing and changing case end at the first zero byte") {
    // Replaced text is not searched again: in "aaa" the first "aa" becomes "aaa" and the single
    // "a" left over stays, giving "aaaa". SearchReplace drops the zero byte and what follows, even
    // when the empty search text replaces nothing. MakeUpper and MakeLower keep those bytes
    // unchanged.
    const struct {
        std::string before;
        const char* method;
        std::vector<Value> args;
        std::string after;
    } cases[] = {{"aBcab", "SearchReplace", {"ab", "X"}, "XcX"},
                 {"aBcab", "SearchReplace", {"ab", "X", 1}, "aBcX"},
                 {"aaa", "SearchReplace", {"aa", "aaa"}, "aaaa"},
                 {"aaa", "SearchReplace", {"a", ""}, ""},
                 {"ab\0ad"s,
                  "SearchReplace",
                  {"a", "é"},
                  "\xE9"
                  "b"},
                 {"ab\0cd"s, "SearchReplace", {"", "X"}, "ab"},
                 {"a\xE9\0cd"s, "MakeUpper", {}, "A\xC9\0cd"s},
                 {"AB\0CD"s, "MakeLower", {}, "ab\0CD"s},
                 {"", "MakeLower", {}, ""}};
    for (const auto& row : cases) {
        const Value bytes = binary(row.before);
        bytes.apply(row.method, row.args);
        CHECK(BytesIn(bytes) == row.after);
    }
}

TEST_CASE_FIXTURE(HelperMovie, "the contents type decides what COM receives") {
    // Empty contents must also arrive as an array of bytes and not as an empty variant.
    for (const std::string& content : {""s, "\xC6\0z"s}) {
        const Variant sent = toCom(binary(content));
        REQUIRE(sent.vt == (VT_ARRAY | VT_UI1));
        CHECK(sent.parray->rgsabound[0].lLbound == 0);
        CHECK(BytesOf(sent) == content);
        CHECK(BytesIn(fromCom(sent)) == content);
    }

    const Value bytes = binary("\xC6\0z"s);
    bytes.set("CodePage", 1251);
    bytes.set("ContentsType", Symbol("MBCSString"));
    // The byte C6 is converted by code page 1251, and the zero byte does not end the text.
    CHECK(ToUtf8(View(toCom(bytes).bstrVal)) == "Ж\0z"s);
    bytes.set("ContentsType", Symbol("UnicodeString"));
    // As UnicodeString the bytes go into the BSTR unconverted, so its length can be odd.
    CHECK(SysStringByteLen(toCom(bytes).bstrVal) == 3);
    // C6 00 makes one character, and the third byte is half of another and is left out.
    CHECK(bytes.get("String") == "Æ");

    const Value probe = create();
    probe.set("UnicodeAsBinaryMode", 1);
    // D800 is half of a surrogate pair and has no valid UTF-8 form, and a zero follows it. They
    // come back intact only if the bytes are never turned into text on the way.
    bytes.set("HexString", "00D8 0000 1604");
    checkLeavesNothing(
        [&] { CHECK(probe.call("Echo", bytes).get("HexString") == "00D800001604"); });
}
