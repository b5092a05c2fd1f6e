#include <memory>

#include "automation_bridge/base/grow_array.h"
#include "automation_bridge/base/sorted_map.h"
#include "tests/support/test_movie.h"

TEST_CASE("an array's new elements are zero, also where old ones were") {
    CGrowArray<int> numbers;
    numbers.Append(1);
    numbers.Append(2);
    numbers.SetSize(1);
    numbers.SetSize(3);
    CHECK(std::ranges::equal(numbers, std::array{1, 0, 0}));
    numbers.SetSize(-1);
    CHECK(numbers.IsEmpty());
}

TEST_CASE("a size whose bytes overflow 32 bits is out of memory and changes nothing") {
    CGrowArray<GUID> ids;
    ids.SetSize(1);
    constexpr std::int64_t Wrapping = std::int64_t{1} << 32;
    for (const std::int64_t size : {Wrapping / std::int64_t{sizeof(GUID)} + 2, Wrapping + 2})
        CHECK_THROWS_AS(ids.SetSize(size), std::bad_alloc);
    CHECK(ids.GetSize() == 1);
}

TEST_CASE("a map finds what was inserted in any order, and frees a value that it replaces") {
    CSortedMap<int, std::shared_ptr<int>> map;
    CHECK(map.Find(0) == nullptr);
    const int keys[] = {5, INT32_MIN, 9, -4, INT32_MAX, 7};
    for (const int key : keys)
        map.Insert(key, std::make_shared<int>(key));
    for (const int key : keys)
        CHECK(**map.Find(key) == key);
    CHECK(map.Find(6) == nullptr);

    const std::weak_ptr replaced = *map.Find(5);
    map.Insert(5, std::make_shared<int>(0));
    CHECK(**map.Find(5) == 0);
    CHECK(replaced.expired());
}
