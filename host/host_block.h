#pragma once

#include <cstdint>
#include <utility>

#include "host/application_services.h"

// Owns a block of the host's allocator. Empty when the host had none to give.
class HostBlock {
public:
    HostBlock() = default;
    HostBlock(IHostAllocator& allocator, std::uint32_t size)
        : allocator(&allocator), bytes(static_cast<char*>(allocator.AllocBlock(size))) {}
    HostBlock(HostBlock&& other) noexcept : allocator(other.allocator), bytes(other.Detach()) {}
    HostBlock& operator=(HostBlock other) noexcept {
        std::swap(allocator, other.allocator);
        std::swap(bytes, other.bytes);
        return *this;
    }
    ~HostBlock() {
        if (bytes)
            allocator->FreeBlock(bytes);
    }

    char* Get() const { return bytes; }
    explicit operator bool() const { return bytes != nullptr; }
    [[nodiscard]] char* Detach() { return std::exchange(bytes, nullptr); }

private:
    IHostAllocator* allocator = nullptr;
    char* bytes = nullptr;
};
