#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "file_io/cipher/contexts.h"
#include "host/host_block.h"

// Bytes in a block of the host's allocator. A cipher block of zeros always follows them, so they
// are at once a terminated text, narrow or wide, and padded for the cipher.
class Buffer {
public:
    // No bytes and no block: good only for Text and Bytes.
    Buffer() = default;
    // Throws FileResultOutOfMemory. The bytes are the caller's to fill.
    explicit Buffer(std::uint64_t size);
    static Buffer CopyOf(std::string_view bytes);

    char* Data() { return block.Get() + start; }
    std::size_t Size() const { return size; }
    std::span<char> Span() { return {Data(), size}; }
    // With the zeros that fill the last cipher block.
    std::span<char> Padded() { return {Data(), RoundUpToBlock(size)}; }

    // Ends at the first zero byte.
    const char* Text() const { return block ? block.Get() + start : ""; }
    std::string_view Bytes() const { return {Text(), size}; }

    void Shorten(std::size_t newSize);
    // Drops the bytes if the buffer begins with them, and tells whether it did.
    bool DropPrefix(std::string_view prefix);

private:
    HostBlock block;
    std::size_t start = 0;
    std::size_t size = 0;
};

inline std::string_view AsBytes(std::span<const char> bytes) {
    return {bytes.data(), bytes.size()};
}

// A record as a file holds it.
template <class Record>
requires std::is_trivially_copyable_v<Record> std::string_view BytesOf(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

template <class Record>
requires std::is_trivially_copyable_v<Record> std::span<char> WritableBytesOf(Record& record) {
    return {reinterpret_cast<char*>(&record), sizeof record};
}
