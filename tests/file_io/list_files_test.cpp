#include <clocale>

#include "tests/file_io/movie.h"
#include "tests/support/import_patch.h"

namespace {

Value OldFixtureList(const std::string& cafe) {
    return PropList({{Symbol("name"), cafe},
                     {"things", List(Value(), -7, Symbol("north"), Picture("\0picture!"s))},
                     {12, 2.5}});
}

Value ReadFixture(FileMovie& movie, const std::string& name) {
    movie.put(name, Fixture(name));
    movie.markResult();
    const Value list =
        movie.call("kfReadList", movie.path(name), name.ends_with("keyed.list") ? Key : "");
    CHECK(movie.result() == 0);
    return list;
}

Value RoundTrip(FileMovie& movie, const Value& list, const char* key = "") {
    CHECK(movie.call("kfWriteList", movie.path("a.list"), list, key) == 0);
    return movie.call("kfReadList", movie.path("a.list"), key);
}

}  // namespace

TEST_CASE("files of every version are read, and version 4 is written, to the byte") {
    for (const auto& [version, cafe] : {std::pair{"11.5", "café"}, {"10.1", "caf\xE9"}}) {
        CAPTURE(version);
        FileMovie movie({.version = version});
        for (const char* name : {"v4.list", "v4-keyed.list", "v3.list", "v3-keyed.list"})
            CHECK(ReadFixture(movie, name) == FixtureList(cafe));
        for (const char* name : {"v2.list", "v2-keyed.list"})
            CHECK(ReadFixture(movie, name) == OldFixtureList(cafe));

        CHECK(movie.call("kfWriteList", "@a.list", FixtureList(cafe)) == 0);
        CHECK(movie.contents("a.list") == Fixture("v4.list"));
        CHECK(movie.call("kfWriteList", "@a.list", FixtureList(cafe), Key) == 0);
        CHECK(movie.contents("a.list") == Fixture("v4-keyed.list"));
    }
}

TEST_CASE_FIXTURE(FileMovie, "a float name has a point in a host whose locale has a comma") {
    REQUIRE(std::setlocale(LC_NUMERIC, "German"));
    CHECK(RoundTrip(*this, FixtureList()) == FixtureList());
    std::setlocale(LC_NUMERIC, "C");
    CHECK(contents("a.list") == Fixture("v4.list"));
}

TEST_CASE("what needs a service of Director is void on another host, read or written") {
    FileMovie movie({.product = "Another host"});
    const Value expected = FixtureList("caf\xE9");
    for (int position = 9; position <= 13; ++position)
        expected.setAt(position, Value());
    CHECK(ReadFixture(movie, "v4.list") == expected);
    CHECK(ReadFixture(movie, "v4-keyed.list") == expected);
    CHECK(RoundTrip(movie, FixtureList("caf\xE9")) == expected);
    CHECK(ReadFixture(movie, "v2.list")[2] == List(Value(), -7, Symbol("north"), Value()));
}

TEST_CASE_FIXTURE(FileMovie, "values and names that the format cannot carry keep their places") {
    const std::string large = Noise(100'000);
    const std::pair<Value, Value> lists[] = {
        {List(1, ScriptObject(), Picture("p"), 2), List(1, Value(), Value(), 2)},
        {PropList({{"a", Sprite()}, {List(), 1}, {Value(), 2}}),
         PropList({{"a", Value()}, {Value(), 1}, {Symbol(""), 2}})},
        {PropList({{1e308, 1}, {-1e200, 2}, {1e-20, 3}}),
         PropList({{1e308, 1}, {-1e200, 2}, {0.0, 3}})},
        {List(Media(""), Media(large)), List(Media(""), Media(large))},
    };
    for (const auto& [written, read] : lists) {
        CHECK(RoundTrip(*this, written) == read);
        CHECK(RoundTrip(*this, written, Key) == read);
    }

    CHECK(RoundTrip(*this, "no list") == List());
    CHECK(result() == 2);
    CHECK(contents("a.list") == Fixture("v4.list").substr(0, 16));
}

TEST_CASE_FIXTURE(FileMovie, "a list that cannot be written leaves the old file") {
    const auto named = [](std::size_t length) { return PropList({{std::string(length, 'n'), 1}}); };
    const Value shared = List(1);
    CHECK(RoundTrip(*this, List(shared, shared)) == List(List(1), List(1)));
    CHECK(RoundTrip(*this, named(249)) == named(249));
    CHECK(RoundTrip(*this, named(248), Key) == named(248));
    CHECK((RoundTrip(*this, Nested(1000, 1), Key) == Nested(1000, 1)));
    CHECK(RoundTrip(*this, Nested(4096, 1)).count() == 1);

    const Value circular = List(1);
    circular.append(PropList({{"again", circular}}));
    put("a.list", "precious");
    for (const Value& list : {circular, Nested(4097, 1), named(249)})
        CHECK(call("kfWriteList", "@a.list", list, Key) == 4);
    CHECK(contents("a.list") == "precious");
    circular.setAt(2, 0);
}

TEST_CASE_FIXTURE(OlderMovie, "strings pass through code page 65001, and a refusal is a failure") {
    call("kfSetCodePage", 65001);
    CHECK(RoundTrip(*this, FixtureList()) == FixtureList());

    call("kfSetCodePage", 1252);
    const auto refusal =
        PATCH_IMPORT(library.Module(), WideCharToMultiByte, [](auto...) { return 0; });
    CHECK(call("kfWriteList", "@a.list", List("lost")) == 4);
    CHECK(call("kfWriteFileUTF8", "@a.list", "lost") == 4);
    CHECK(contents("a.list") == Fixture("v4.list"));
    CHECK(call("kfReadList", "@a.list") == List());
    CHECK(result() == 2);
}

TEST_CASE_FIXTURE(FileMovie, "the 51st wrong key locks kfReadList") {
    put("a.list", Fixture("v4-keyed.list"));
    CHECK(call("kfReadList", "@a.list") == List());
    CHECK(result() == 2);
    for (int attempt = 1; attempt <= 51; ++attempt) {
        if (attempt == 51)
            CHECK(call("kfReadList", "@a.list", Key) == FixtureList());
        CHECK(call("kfReadList", "@a.list", attempt == 1 ? "" : "wrong") == List());
        CHECK(result() == 7);
    }
    const Value mark = markResult();
    CHECK(call("kfReadList", "@a.list", Key) == List());
    CHECK(result() == mark);
}
