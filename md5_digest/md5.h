#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The MD5 message digest of RFC 1321. Nothing here allocates.

constexpr std::size_t Md5BlockSize = 64;

using Md5Digest = std::array<std::uint8_t, 16>;

struct Md5State {
    std::array<std::uint32_t, 2> count;  // bits appended so far, the low word first
    std::array<std::uint32_t, 4> abcd;
    std::array<std::uint8_t, Md5BlockSize> buffer;  // the bytes that do not yet fill a block
};

Md5State& Md5Init(Md5State& state);

// A count of 0 or less appends nothing.
void Md5Append(Md5State& state, const void* bytes, std::int32_t count);

// The state needs Md5Init before it is used again.
void Md5Finish(Md5State& state, Md5Digest& digest);
