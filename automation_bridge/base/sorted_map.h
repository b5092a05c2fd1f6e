#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <utility>

#include "automation_bridge/base/grow_array.h"

// Orders GUIDs as four unsigned words in memory order.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const {
        using Words = std::array<std::uint32_t, 4>;
        return std::bit_cast<Words>(a) < std::bit_cast<Words>(b);
    }
};

// A map whose keys lie side by side in ascending order and are searched by halving.
template <class Key, class Value, class Less = std::less<Key>>
class CSortedMap {
public:
    // Null when the key is not there. The pointer is valid until the next Insert.
    const Value* Find(const Key& key) const {
        const auto [position, found] = FindSorted(key);
        return found ? &values[position] : nullptr;
    }

    // Replaces the value of a key that is there already.
    void Insert(const Key& key, Value value) {
        const auto [position, found] = FindSorted(key);
        if (found) {
            values[position] = std::move(value);
            return;
        }
        // Room first, so that a failure cannot leave a value without its key.
        keys.MakeRoom(keys.GetSize() + 1);
        values.InsertAt(position, std::move(value));
        keys.InsertAt(position, key);
    }

private:
    // Where the key is or would go, and whether it is there.
    std::pair<std::int32_t, bool> FindSorted(const Key& key) const {
        const auto place = std::lower_bound(keys.begin(), keys.end(), key, Less());
        return {place - keys.begin(), place != keys.end() && !Less()(key, *place)};
    }

    CGrowArray<Key> keys;
    CGrowArray<Value> values;
};
