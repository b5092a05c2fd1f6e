#include "file_io/cipher/contexts.h"

#include <bit>
#include <cstring>

namespace {

// The processor has too few registers for the halves of more than one block, so the lanes live
// on the stack; measured on i686, six lanes fill the waits for the look-ups best.
constexpr std::size_t ParallelLanes = 6;

template <std::endian Order>
std::uint32_t LoadHalf(const char* bytes) {
    std::uint32_t half;
    std::memcpy(&half, bytes, sizeof half);
    return Order == std::endian::native ? half : __builtin_bswap32(half);
}

template <std::endian Order>
void StoreHalf(char* bytes, std::uint32_t half) {
    half = Order == std::endian::native ? half : __builtin_bswap32(half);
    std::memcpy(bytes, &half, sizeof half);
}

// Replaces the blocks by what `transform` makes of them: `Lanes` at a time, the last few singly.
// Every loop over the lanes is unrolled, so that the lanes stay apart as locals of their own.
template <std::endian Order, std::size_t Lanes, class Transform>
[[gnu::flatten]] void TransformBlocks(std::span<char> bytes, Transform transform) {
    constexpr std::size_t Right = offsetof(BlowfishBlock, right);
    constexpr std::size_t Stride = Lanes * CipherBlockSize;
    for (; bytes.size() >= Stride; bytes = bytes.subspan(Stride)) {
        BlowfishLanes<Lanes> blocks;
#pragma GCC unroll BlowfishRounds
        for (const char* from = bytes.data(); BlowfishBlock & block : blocks) {
            block = {LoadHalf<Order>(from), LoadHalf<Order>(from + Right)};
            from += CipherBlockSize;
        }
#pragma GCC unroll BlowfishRounds
        for (char* to = bytes.data(); const BlowfishBlock& block : transform(blocks)) {
            StoreHalf<Order>(to, block.left);
            StoreHalf<Order>(to + Right, block.right);
            to += CipherBlockSize;
        }
    }
    if constexpr (Lanes > 1)
        TransformBlocks<Order, 1>(bytes, transform);
}

}  // namespace

void BlowfishEcbContext::EcbEncryptBuffer(std::span<char> bytes) const {
    TransformBlocks<std::endian::little, ParallelLanes>(
        bytes, [this](auto plain) { return cipher.Encipher(plain); });
}

void BlowfishEcbContext::EcbDecryptBuffer(std::span<char> bytes) const {
    TransformBlocks<std::endian::little, ParallelLanes>(
        bytes, [this](auto enciphered) { return cipher.Decipher(enciphered); });
}

// Each block needs the result of the one before, so there is one lane.
void BlowfishChainContext::ChainEncryptBuffer(std::span<char> bytes) {
    BlowfishLanes<1> last{iv};
    TransformBlocks<std::endian::big, 1>(bytes, [&](BlowfishLanes<1> plain) {
        return last = cipher.Encipher<1>({plain[0] ^ last[0]});
    });
    iv = last[0];
}

void BlowfishChainContext::ChainDecryptBuffer(std::span<char> bytes) {
    TransformBlocks<std::endian::big, ParallelLanes>(bytes, [this](auto enciphered) {
        auto plain = cipher.Decipher(enciphered);
#pragma GCC unroll BlowfishRounds
        for (std::size_t lane = 0; lane < plain.size(); ++lane) {
            plain[lane] = plain[lane] ^ iv;
            iv = enciphered[lane];
        }
        return plain;
    });
}
