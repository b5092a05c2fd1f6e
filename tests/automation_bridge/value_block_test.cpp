// Lingo values stored in a Binary wrapper, and blocks that somebody has damaged.

#include <random>

#include "tests/automation_bridge/helper_movie.h"

namespace {

// The two marker bytes and the four-byte length that `Block` puts first. The length counts what
// follows the head, not the head itself.
constexpr std::size_t HeadSize = 6;
const std::string NoNames = FromHex("00000000 00000000 00000000 00000000 00000001 00000000");

// Takes the length from what it is given, so the head agrees with its contents even when `encoded`
// is damaged. The tests of damage thus reach the decoding of the value and are not stopped at the
// head.
std::string Block(const std::string& encoded, const std::string& names = NoNames) {
    const std::size_t length = names.size() + encoded.size();
    std::string block = FromHex("73 00");
    // Most significant byte first, each cast keeping the low eight bits: a length of 30 becomes 00
    // 00 00 1E.
    for (const int shift : {24, 16, 8, 0})
        block += static_cast<char>(length >> shift);
    return block + names + encoded;
}

Value OfEveryKind() {
    // The `s` suffix keeps the null inside the text. A plain literal would end there and lose the
    // "d".
    return PropList({{Symbol("name"), "Ж\0d"s},
                     {"place", List(Point(1, 2.5), Rect(1, 2, 3, 4), Value(), List(), PropList())},
                     {7, Color(1, 2, 3)},
                     {Symbol("odd"), Symbol("even")}});
}

struct BlockMovie : HelperMovie {
    using HelperMovie::HelperMovie;

    // A block that cannot be decoded does not stop the test: the failure is recorded on `bytes`,
    // where callers look for it after the read.
    Value read(const std::string& block) const {
        bytes.set("String", block);
        return bytes.get("Value");
    }
    std::string written(const Value& value) const {
        bytes.set("Value", value);
        return bytes.get("String").text();
    }
    // The code recorded for a value that must leave the buffer as it was.
    HRESULT refusalOf(const Value& value) const {
        // Known bytes go in first, so a refused write that cleared the buffer or left part of a
        // value in it would show.
        bytes.set("String", "kept");
        bytes.set("Value", value);
        const HRESULT code = RecordedBy(bytes);
        CHECK(BytesIn(bytes) == "kept");
        return code;
    }

    const Value bytes = binary();
};

}  // namespace

TEST_CASE("the marker tells the writer's host, and either host reads both") {
    // The marker's second byte, then the length: 0x1E is 30, which is 24 bytes of names, 2 of tag
    // and 4 of integer.
    const std::string rest =
        FromHex("00 0000001E 00000000 00000000 00000000 00000000 00000001 00000000 0001 00000005");
    for (const auto& [version, marker] : {std::pair{"10.1", '\x72'}, {"11.5", '\x73'}}) {
        BlockMovie movie({.version = version});
        CHECK(movie.written(5) == marker + rest);
        CHECK(movie.read('\x72' + rest) == 5);
        CHECK(movie.read(Block(FromHex("0003 00000002 C6FF"))) == "\xC6\xFF");
    }
}

TEST_CASE_FIXTURE(BlockMovie, "each kind has its bytes") {
    // A two-byte tag comes first, and numbers are big-endian. Text of odd length gets a zero byte
    // that its length does not count: "abc" has length 3 and four bytes, "ab" has none added.
    // Lists and property lists carry a count, points and rects do not. A colour's bytes run blue,
    // green, red after a zero.
    const std::pair<Value, const char*> cases[] = {
        {Value(), "0000"},
        {-2, "0001 FFFFFFFE"},
        {Symbol("ab"), "0002 00000002 6162"},
        {"abc", "0003 00000003 61626300"},
        {"", "0003 00000000"},
        {List(1, 2.5), "0007 00000002 0001 00000001 0006 4004000000000000"},
        {Point(3, 4), "0008 0001 00000003 0001 00000004"},
        {Rect(1, 2, 3, 0.5),
         "0009 0001 00000001 0001 00000002 0001 00000003 0006 3FE0000000000000"},
        {Named({{"a", 1}}), "000A 00000001 0002 00000001 6100 0001 00000001"},
        {Color(1, 2, 0xF3), "0012 00F30201"},
    };
    for (const auto& [value, hex] : cases) {
        CHECK(written(value) == Block(FromHex(hex)));
        CHECK(read(Block(FromHex(hex))) == value);
    }
    // These two do not come back as they were: the one is stored as void, the other returns as a
    // plain colour.
    CHECK(written(AllZero()) == written(Value()));
    CHECK(read(written(PaletteColor(9))) == Color(9, 9, 9));
    CHECK(read(written(OfEveryKind())) == OfEveryKind());
}

TEST_CASE_FIXTURE(BlockMovie, "names before the value and bytes after it are passed over") {
    const std::string names = FromHex(
        "FFFFFFFF 00000009 00000001 6100 00000002 6162 00000002 00000000 00000003 61626300");
    // The length in the head is 42, 36 of names and 6 of value, so "more" lies beyond it.
    CHECK(read(Block(FromHex("0001 00000005"), names) + "more") == 5);
    // A list's count of -1 means an empty list and is no failure, whereas the same number as a
    // text's length is recorded as damage.
    CHECK(read(Block(FromHex("0007 FFFFFFFF"))) == List());
    CHECK(FailureOf(bytes) == NoFailure);
}

TEST_CASE_FIXTURE(BlockMovie, "a value that cannot be stored leaves the buffer as it was") {
    // The odd value sits two levels down, so it is met only after the outer list has begun.
    for (const Value& odd : {Date(0), Image(1, 1, 8), Media("m"), ScriptObject(), bytes})
        CHECK(refusalOf(List(1, Named({{"a", odd}}))) == KindNotStorable);
    const Value lopsided = Point(1, 2);
    // A point's bytes hold no count, so one with a single item would make a reader take whatever
    // follows as the second.
    lopsided.As<ListCell>().items.pop_back();
    CHECK(refusalOf(lopsided) == KindNotStorable);
    bytes.set("Value", Date(0));
    CHECK(FailureOf(bytes).text.find("19") != std::string::npos);

    // 4 GiB and a little, which is little in 32 bits.
    CHECK(refusalOf(ListOf(std::vector(4096, Value(std::string(1024 * 1024, 'x'))))) ==
          ERROR_OUTOFMEMORY);
}

TEST_CASE_FIXTURE(BlockMovie, "a symbol is stored whole, or not at all") {
    const std::string longest(254, 's');
    CHECK(read(written(List(Symbol(longest)))) == List(Symbol(longest)));
    CHECK(refusalOf(List(Symbol(longest + "s"))) == KindNotStorable);
    bytes.set("Value", Symbol(longest + "s"));
    // The space after the 2 keeps a kind such as 20 from matching.
    CHECK(FailureOf(bytes).text.find("kind 2 ") != std::string::npos);
    Refuse("SymbolToText");
    CHECK(refusalOf(Named({{"a", 1}})) == KindNotStorable);
}

TEST_CASE_FIXTURE(BlockMovie, "a thousand levels come back, and endless ones are refused") {
    const std::string deep = written(Nested(1000, "leaf"));
    CHECK(FailureOf(bytes) == NoFailure);
    CHECK(written(read(deep)) == deep);

    const Value endless = List(1);
    endless.append(endless);
    CHECK(refusalOf(endless) == KindNotStorable);
    // Takes the list out of itself, since a list that holds itself would never be released.
    endless.setAt(2, 0);

    for (const char* level : {"0007 00000001", "000A 00000001", "0008"}) {
        std::string levels = FromHex(level);
        // Doubling six bytes passes the limit at 393,216, which is 65,536 levels, each opening the
        // next.
        while (levels.size() < 200'000)
            levels += levels;
        read(Block(levels));
        CHECK(RecordedBy(bytes) == BadValueBlock);
    }
}

TEST_CASE_FIXTURE(BlockMovie, "a damaged block is recorded, and gives what could be read") {
    // Items read before the damage are kept: a count of 3 with two integers behind it gives
    // `List(1, 2)`. A damaged value outside a list gives void.
    const struct {
        const char* encoded;
        HRESULT code;
        Value result;
    } cases[] = {{"0007 00000003 0001 00000001 0001 00000002", BadValueBlock, List(1, 2)},
                 {"0007 7FFFFFFF 0000", BadValueBlock, List(Value())},
                 {"0003 FFFFFFFF 6162", BadValueBlock, {}},
                 {"0002 7FFFFFFF 6162", BadValueBlock, {}},
                 {"0003 00000001 61", BadValueBlock, {}},
                 {"0004", UnknownTag, {}},
                 {"0007 00000002 0000 0013", UnknownTag, List(Value())}};
    for (const auto& row : cases) {
        INFO(std::string(row.encoded));
        CHECK(read(Block(FromHex(row.encoded))) == row.result);
        CHECK(RecordedBy(bytes) == row.code);
        checkLeavesNothing([&] { bytes.get("Value"); });
    }
    // Both marker bytes and the lowest byte of the length. Raised by one, the first marker byte is
    // 0x74, which is neither host's, and the length claims 31 bytes where 30 follow.
    for (const std::size_t headByte : {std::size_t{0}, std::size_t{1}, HeadSize - 1}) {
        std::string block = written(5);
        ++block[headByte];
        CHECK(read(block).isVoid());
        CHECK(RecordedBy(bytes) == BadValueBlock);
    }
}

TEST_CASE_FIXTURE(BlockMovie, "every truncation is recorded, even with a length that agrees") {
    const std::string block = written(OfEveryKind());
    for (std::size_t size = 1; size < block.size(); ++size) {
        CAPTURE(size);
        read(block.substr(0, size));
        CHECK(RecordedBy(bytes) == BadValueBlock);
        // The same cut under a head whose length fits it, so only the decoding can notice. The
        // names are still in the cut bytes, hence the empty second argument. `std::min` keeps the
        // subtraction from wrapping when the cut falls inside the head: size 3 gives 3 - 3, an
        // empty rest.
        read(Block(block.substr(HeadSize, size - std::min(size, HeadSize)), ""));
        CHECK(RecordedBy(bytes) == BadValueBlock);
    }
}

TEST_CASE_FIXTURE(BlockMovie, "no mutation crashes, leaks or asks for more than the block holds") {
    constexpr int Mutations = 3000;
    const std::string block = written(OfEveryKind());
    // A fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::minstd_rand random(1);
    std::map<HRESULT, int> outcomes;
    // Reset only after the block is written, so that the writing does not count.
    largestAllocation = 0;
    for (int i = 0; i < Mutations; ++i) {
        std::string mutated = block;
        // Small numbers make other tags and plausible lengths.
        for (int changes = 1 + i % 3; changes > 0; --changes)
            mutated[random() % block.size()] = static_cast<char>(random() % (i % 2 ? 256 : 20));
        read(mutated);
        const Failure failure = FailureOf(bytes);
        // `S_FALSE` stands for no failure here, and the sum below fails if a code other than the
        // two expected ones turns up.
        ++outcomes[failure == NoFailure ? S_FALSE : failure.code];
    }
    // A length or count must be checked against the bytes that are left before memory is asked
    // for.
    CHECK(largestAllocation <= block.size());
    CHECK(outcomes[S_FALSE] > 0);
    CHECK(outcomes[S_FALSE] + outcomes[BadValueBlock] + outcomes[UnknownTag] == Mutations);
}

TEST_CASE_FIXTURE(BlockMovie, "a host out of memory never passes for a stored or a read value") {
    const Value value = OfEveryKind();
    const std::string block = written(value);
    sweepAllocations([&] { return bytes.get("Value"); },
                     [&](const Outcome& outcome) {
                         CHECK(bytes.get("Failed") == outcome.starved);
                         // The result is compared only when no allocation failed, as a starved
                         // read need not give the whole value.
                         CHECK((outcome.starved || outcome.result == value));
                     });
    sweepAllocations(
        [&] {
            bytes.set("Value", value);
            return Value();
        },
        [&](const Outcome& outcome) {
            CHECK(bytes.get("Failed") == outcome.starved);
            // The buffer already holds this block, so it must match whether the write succeeded or
            // was refused.
            CHECK(BytesIn(bytes) == block);
        });
}
