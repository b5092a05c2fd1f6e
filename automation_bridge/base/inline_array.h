#pragma once

#include <array>
#include <cstddef>
#include <memory>

// An array whose size is fixed when it is made. A short one needs no allocation.
template <class T, std::size_t InlineSize>
class CInlineArray {
public:
    explicit CInlineArray(std::size_t size)
        : size(size), allocated(size > InlineSize ? std::make_unique<T[]>(size) : nullptr) {}

    T* begin() { return allocated ? allocated.get() : elements.data(); }
    T* end() { return begin() + size; }
    T& operator[](std::size_t index) { return begin()[index]; }

private:
    std::size_t size;
    std::unique_ptr<T[]> allocated;
    std::array<T, InlineSize> elements{};
};
