// The bridge's array, map and text functions, without a host.

#include <memory>

#include "automation_bridge/base/error.h"
#include "automation_bridge/base/grow_array.h"
#include "automation_bridge/base/sorted_map.h"
#include "automation_bridge/base/xstring.h"
#include "host/guid.h"
#include "tests/support/test_movie.h"

namespace {

template <class T>
std::vector<T> ElementsIn(const CGrowArray<T>& array) {
    return {array.begin(), array.end()};
}

}  // namespace

TEST_CASE("an array grows with zeros, never with what it once held") {
    CGrowArray<int> array;
    array.Append(1);
    array.Append(3);
    array.InsertAt(1, 2);
    CHECK(ElementsIn(array) == std::vector{1, 2, 3});
    array.SetSize(1);
    array.SetSize(3);
    CHECK(ElementsIn(array) == std::vector{1, 0, 0});
    array.SetSize(-1);
    CHECK(array.IsEmpty());
}

TEST_CASE("an array refuses a size beyond 32 bits and stays as it was") {
    constexpr std::int64_t Wraps = std::int64_t{1} << 32;
    CGrowArray<std::int64_t> array;
    array.Append(7);
    // The first two wrap as a count of elements, the third as a count of bytes.
    for (const std::int64_t size : {Wraps, Wraps + 2, Wraps / 8 + 2, INT64_MAX}) {
        CHECK_THROWS_AS(array.SetSize(size), std::bad_alloc);
        CHECK(ElementsIn(array) == std::vector<std::int64_t>{7});
    }
}

TEST_CASE("appending moves the elements only now and then") {
    CGrowArray<int> array;
    int moves = 0;
    for (int i = 0; i < 100'000; ++i) {
        const int* before = array.data();
        array.Append(i);
        moves += array.data() != before;
    }
    CHECK(moves < 50);
}

TEST_CASE("a map finds what was inserted in any order, and lets go of what it replaces") {
    CSortedMap<int, std::shared_ptr<int>> map;
    CHECK(!map.Find(0));
    const int keys[] = {5, INT_MIN, -4, INT_MAX, 0, 3};
    for (const int key : keys)
        map.Insert(key, std::make_shared<int>(key));
    for (const int key : keys)
        CHECK(**map.Find(key) == key);
    for (const int absent : {INT_MIN + 1, 4, 6})
        CHECK(!map.Find(absent));

    const std::weak_ptr replaced = *map.Find(3);
    map.Insert(3, std::make_shared<int>(30));
    CHECK(replaced.expired());
    CHECK(**map.Find(3) == 30);
}

TEST_CASE("GUIDs are ordered as unsigned words") {
    constexpr GUID Ascending[] = {
        "00000000-0000-0000-0000-000000000001"_guid, "00000000-0002-0001-0000-000000000000"_guid,
        "00000000-0001-0002-0000-000000000000"_guid, "00000001-0000-0000-0000-000000000000"_guid,
        "80000000-0000-0000-0000-000000000000"_guid,
    };
    for (std::size_t i = 1; i < std::size(Ascending); ++i) {
        CHECK(GuidLess()(Ascending[i - 1], Ascending[i]));
        CHECK(!GuidLess()(Ascending[i], Ascending[i - 1]));
    }
}

TEST_CASE("conversion keeps zeros, and raises for a code page that does not exist") {
    CHECK(ToWide("a\0\xC6"s, 1251) == L"a\0\x0416"s);
    CHECK(Recode("\xC6", 1251, CP_UTF8) == "Ж");
    CHECK(FromWide(L"\x0416", 1252) == "?");
    CHECK_THROWS_AS(ToWide("a", 12345), CError);
}

TEST_CASE("a search stays within the text, wherever it starts") {
    CHECK(Find("abcABC", 2, "bc", NORM_IGNORECASE) == 4);
    CHECK(!Find("abcABC", 2, "bc", 0));
    CHECK(!Find("abc", 0, "abcd", 0));
    CHECK(!Find("abc", SIZE_MAX, "bc", 0));
    CHECK(FindBackwards("abcabc", SIZE_MAX, "bc", 0) == 4);
    CHECK(FindBackwards("abcabc", 3, "bc", 0) == 1);
    CHECK(!FindBackwards("", 0, "a", 0));
    CHECK(CompareTextA("a", "B", 0) == -1);
    CHECK(CompareTextA("b", "A", NORM_IGNORECASE) == 1);
}
