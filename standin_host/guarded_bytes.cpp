/*
 * Places the usable bytes between two guards in one allocation and, when strict, checks both
 * guards on destruction.
 */
#include "standin_host/guarded_bytes.h"

#include <algorithm>
#include <new>
#include <string>

#include "standin_host/ledger.h"

namespace standin {
namespace {

constexpr std::size_t GuardSize = 32;
constexpr std::size_t LargestSize = std::size_t{1} << 30;
constexpr char FreshPattern = '\xCD';
constexpr char FreedPattern = '\xDD';

bool Untouched(const char* guard) {
    return std::count(guard, guard + GuardSize, FreshPattern) == GuardSize;
}

}  // namespace

GuardedBytes::GuardedBytes(std::size_t size, bool strict) : size(size), strict(strict) {
    // A negative 32-bit size arrives here as a huge number. It must fail before the guards are
    // added, since -1 plus 64 would wrap to 63.
    if (size > LargestSize)
        throw std::bad_alloc();
    storage = std::make_unique_for_overwrite<char[]>(size + 2 * GuardSize);
    if (strict)
        std::fill_n(storage.get(), size + 2 * GuardSize, FreshPattern);
}

GuardedBytes::~GuardedBytes() {
    // A moved-from object has no storage, so only the last owner checks the guards.
    if (!storage || !strict)
        return;
    if (!Untouched(storage.get()) || !Untouched(storage.get() + GuardSize + size))
        Ledger::Get().Fault("a write beyond host memory of " + std::to_string(size) + " bytes");
    std::ranges::fill(Bytes(), FreedPattern);
    // Nothing reads the pattern but a library at fault, so the compiler would leave it out.
    asm volatile("" : : "r"(storage.get()) : "memory");
}

std::span<char> GuardedBytes::Bytes() const {
    return {storage.get() + GuardSize, size};
}

}  // namespace standin
