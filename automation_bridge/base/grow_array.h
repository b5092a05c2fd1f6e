#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

// A growable array. New elements are zero or empty. An element type that owns something (a ComPtr,
// a unique_ptr) lets go of it when the array drops or replaces the element.
//
// Sizes are taken as 64-bit numbers, so that a sum or product that would overflow 32 bits arrives
// as what it is: more memory than there is, which throws std::bad_alloc and changes nothing.
template <class T>
class CGrowArray {
public:
    std::int32_t GetSize() const { return elements.size(); }
    bool IsEmpty() const { return elements.empty(); }
    T& operator[](std::int32_t index) { return elements[index]; }
    const T& operator[](std::int32_t index) const { return elements[index]; }

    T* data() { return elements.data(); }
    const T* data() const { return elements.data(); }
    auto begin() const { return elements.begin(); }
    auto end() const { return elements.end(); }

    // A negative size counts as 0. Shrinking keeps the storage.
    void SetSize(std::int64_t size) {
        MakeRoom(size);
        elements.resize(std::max<std::int64_t>(size, 0));
    }
    void InsertAt(std::int32_t index, T element) {
        MakeRoom(std::int64_t{GetSize()} + 1);
        elements.insert(elements.begin() + index, std::move(element));
    }
    void Append(T element) { InsertAt(GetSize(), std::move(element)); }
    void Copy(std::span<const T> other) {
        MakeRoom(other.size());
        elements.assign(other.begin(), other.end());
    }
    // Gives the storage back.
    void RemoveAll() { elements = std::vector<T>(); }

    // Grows by whole steps of a quarter of the size, so that appending takes constant time on
    // average while a large buffer wastes little.
    void MakeRoom(std::int64_t size) {
        constexpr std::int64_t Granule = 16;
        constexpr std::int64_t MostElements = INT32_MAX / sizeof(T);
        const std::int64_t capacity = elements.capacity();
        if (size <= capacity)
            return;
        if (size > MostElements)
            throw std::bad_alloc();
        const std::int64_t step = RoundUp(std::max(Granule, size / 4), Granule);
        elements.reserve(std::min(capacity + RoundUp(size - capacity, step), MostElements));
    }

private:
    static std::int64_t RoundUp(std::int64_t number, std::int64_t multiple) {
        return (number + multiple - 1) / multiple * multiple;
    }

    std::vector<T> elements;
};
