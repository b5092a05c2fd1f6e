/*
 * Takes one block from the host for the bytes and their tail of zeros, then trims it at either end
 * without allocating again. Whatever sets the end of the bytes goes through Shorten, which writes
 * the zeros anew behind it.
 */
#include "file_io/files/buffer.h"

#include <cstring>

#include "file_io/files/file_result.h"
#include "file_io/files/services.h"

namespace {

constexpr std::size_t TrailingZeros = CipherBlockSize;
// The host and Windows count bytes in signed 32-bit numbers.
constexpr std::size_t LargestSize = INT32_MAX - TrailingZeros;

}  // namespace

Buffer::Buffer(std::uint64_t size) {
    // Tested first, so that the sum below stays within INT32_MAX.
    Require(size <= LargestSize, FileResultOutOfMemory);
    block = HostBlock(*Services().hostAllocator, size + TrailingZeros);
    Require(block.Get() != nullptr, FileResultOutOfMemory);
    Shorten(size);
}

Buffer Buffer::CopyOf(std::string_view bytes) {
    Buffer copy(bytes.size());
    bytes.copy(copy.Data(), bytes.size());
    return copy;
}

void Buffer::Shorten(std::size_t newSize) {
    size = newSize;
    std::memset(Data() + size, 0, TrailingZeros);
}

bool Buffer::DropPrefix(std::string_view prefix) {
    if (!Bytes().starts_with(prefix))
        return false;
    // The end stays where it was, so its zeros still stand: dropping 3 of 10 bytes gives start 3
    // and size 7.
    start += prefix.size();
    size -= prefix.size();
    return true;
}
