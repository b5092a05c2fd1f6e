/*
 * Runs the text readers and writers over tables of inputs, once as a Unicode host and once as an
 * older one, and compares the exact bytes that come back or land on disk. Both tables go through
 * one runner, which makes a movie for each host and hands it every row in turn. The rows share
 * that movie and the file a.txt, so each callback puts the file afresh before its call. The last
 * two tests set a code page first, and their calls build on the file that earlier ones left.
 */
#include "tests/file_io/movie.h"

namespace {

// The UTF-8 byte order mark.
const std::string Mark = "\xEF\xBB\xBF";

// What a function makes of the text, or of the file, on a Unicode host and on an older one.
struct Case {
    const char* function;
    // Null leaves the argument out, which differs from an empty key: with "" kfReadFile on a
    // Unicode host turns the mark into the text "ï»¿" instead of dropping it.
    const char* key;
    // The bytes of the file for a reader, the text to save for a writer.
    std::string given;
    std::string onUnicodeHost;
    std::string onOlderHost;
};

void ForBothHosts(const std::vector<Case>& cases,
                  const std::function<std::string(FileMovie&, const Case&)>& run) {
    for (const bool isUnicode : {true, false}) {
        FileMovie movie({.version = isUnicode ? "11.5" : "10.1"});
        for (const Case& row : cases) {
            CAPTURE(isUnicode);
            // The row's index in the table, to find the one that failed.
            CAPTURE(&row - cases.data());
            movie.markResult();
            CHECK(run(movie, row) == (isUnicode ? row.onUnicodeHost : row.onOlderHost));
            CHECK(movie.result() == 0);
        }
    }
}

}  // namespace

TEST_CASE("the readers convert by host, mark and key") {
    ForBothHosts(
        {
            {"kfReadFile", nullptr, "\xE9", "é", "\xE9"},
            {"kfReadFile", nullptr, "a\0b"s, "a", "a"},
            {"kfReadFile", nullptr, "", "", ""},
            {"kfReadFile", nullptr, Mark + "é", "é", Mark + "é"},
            {"kfReadFile", nullptr, Mark, "", Mark},
            {"kfReadFile", "", Mark + "a", "ï»¿a", Mark + "a"},
            {"kfReadFile", Key, Fixture("text.ecb"), "Hello, world!", "Hello, world!"},
            {"kfReadFileUTF8", nullptr, Mark + "éж", "éж", "\xE9?"},
            {"kfReadFileUTF8", nullptr, "é", "é", "é"},
            {"kfReadFileUTF8", "", "é", "é", "\xE9"},
            {"kfReadFileUTF8", "", Mark + "é", "é", "\xE9"},
            {"kfReadFileUTF8", Key, Fixture("text.ecb"), "Hello, world!", "Hello, world!"},
            {"kfReadFileUTF16", nullptr, FromHex("FFFE E900 0000 4100"), "é", "\xE9"},
            {"kfReadFileUTF16", nullptr, FromHex("FEFF 0041 0436"), "Aж", "A?"},
            {"kfReadFileUTF16", nullptr, FromHex("4100 42"), "AB", "AB"},
            {"kfReadFileUTF16", nullptr, "", "", ""},
        },
        [](FileMovie& movie, const Case& row) {
            movie.put("a.txt", row.given);
            return (row.key ? movie.call(row.function, "@a.txt", row.key)
                            : movie.call(row.function, "@a.txt"))
                .text();
        });
}

// An older host takes each byte of the text for a character: "é" is C3 A9, so UTF-16 gets C300
// A900 and UTF-8 gets "Ã©".
TEST_CASE("the writers convert by host and key") {
    ForBothHosts(
        {
            {"kfWriteFile", nullptr, "éж", "\xE9?", "éж"},
            {"kfWriteFile", "", "a", "a", "a"},
            {"kfWriteFile", Key, "Hello, world!", Fixture("text.ecb"), Fixture("text.ecb")},
            {"kfWriteFile", Key, "Hello, w", Fixture("text.ecb").substr(0, 8),
             Fixture("text.ecb").substr(0, 8)},
            {"kfWriteFile", Key, "", "", ""},
            {"kfWriteFileUTF8", nullptr, "é", Mark + "é", Mark + "Ã©"},
            {"kfWriteFileUTF8", "", "", Mark, Mark},
            {"kfWriteFileUTF8", Key, "Hello, world!", Fixture("text.ecb"), Fixture("text.ecb")},
            {"kfWriteFileUTF16", nullptr, "é", FromHex("FFFE E900 0000"),
             FromHex("FFFE C300 A900 0000")},
            {"kfWriteFileUTF16", nullptr, "", FromHex("FFFE 0000"), FromHex("FFFE 0000")},
            {"kfAppendFile", nullptr, "é", "old\0texté"s, "old\0texté"s},
            {"kfInsertFile", nullptr, "é", "éold\0text"s, "éold\0text"s},
        },
        [](FileMovie& movie, const Case& row) {
            // The null inside shows that appending and inserting keep the whole old file, not just
            // the part before it.
            movie.put("a.txt", "old\0text"s);
            CHECK((row.key ? movie.call(row.function, "@a.txt", row.given, row.key)
                           : movie.call(row.function, "@a.txt", row.given)) == 0);
            return movie.contents("a.txt");
        });
}

TEST_CASE_FIXTURE(OlderMovie,
                  "a keyed UTF-8 file is converted both ways, but UTF-16 ignores the code page") {
    // In 1251 the byte E6 is "ж". UTF-16 still gets E600, the byte merely widened, where a
    // conversion would give 3604.
    call("kfSetCodePage", 1251);
    CHECK(call("kfWriteFileUTF8", "@a.txt", "\xE6", Key) == 0);
    CHECK(call("kfReadFile", "@a.txt", Key) == "ж");
    CHECK(call("kfReadFileUTF8", "@a.txt", Key) == "\xE6");
    CHECK(call("kfWriteFileUTF16", "@a.txt", "\xE6") == 0);
    CHECK(contents("a.txt") == FromHex("FFFE E600 0000"));
}

TEST_CASE_FIXTURE(FileMovie,
                  "code page 65001 passes text through, and an unknown one loses nothing") {
    call("kfSetCodePage", 65001);
    // FF is never valid in UTF-8, so a real conversion would not bring it back.
    CHECK(call("kfWriteFile", "@a.txt", "ж\xFF") == 0);
    CHECK(call("kfReadFile", "@a.txt") == "ж\xFF");

    call("kfSetCodePage", 12345);
    CHECK(call("kfWriteFile", "@a.txt", "lost") == 4);
    CHECK(contents("a.txt") == "ж\xFF");
    // The file still holds text, so only the result tells this empty answer from an empty file.
    CHECK(call("kfReadFile", "@a.txt") == "");
    CHECK(result() == 2);
}
