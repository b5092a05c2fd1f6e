#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace standin {

// Memory for a library to write in. When strict it starts filled with a pattern that is not zero,
// and a write beyond either end is a fault in the ledger.
class GuardedBytes {
public:
    // Throws std::bad_alloc.
    GuardedBytes(std::size_t size, bool strict);
    GuardedBytes(GuardedBytes&&) = default;
    ~GuardedBytes();

    std::span<char> Bytes() const;

private:
    std::size_t size;
    bool strict;
    std::unique_ptr<char[]> storage;
};

}  // namespace standin
