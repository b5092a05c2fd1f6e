#pragma once

#include <concepts>
#include <optional>
#include <span>
#include <string_view>

#include "file_io/cipher/blowfish.h"

// The two ways in which files are enciphered. They read a block's bytes in opposite orders, and
// files in use depend on both. Each takes a key of at least one byte and works in place on whole
// blocks.

constexpr std::size_t CipherBlockSize = sizeof(BlowfishBlock);

template <std::integral Size>
constexpr Size RoundUpToBlock(Size size) {
    return (size + CipherBlockSize - 1) / CipherBlockSize * CipherBlockSize;
}

// Every block on its own, its halves little-endian.
class BlowfishEcbContext {
public:
    explicit BlowfishEcbContext(std::string_view key) : cipher(key) {}

    void EcbEncryptBuffer(std::span<char> bytes) const;
    void EcbDecryptBuffer(std::span<char> bytes) const;

private:
    Blowfish cipher;
};

// Whether an optional key asks for encryption; an empty one does not.
constexpr bool IsKeyed(const char* key) {
    return key && *key;
}

using OptionalEcbContext = std::optional<BlowfishEcbContext>;

inline OptionalEcbContext EcbContextFor(const char* key) {
    return IsKeyed(key) ? OptionalEcbContext(std::in_place, key) : std::nullopt;
}

// Cipher block chaining from a vector of zeros, the halves big-endian as in the published
// algorithm. Consecutive calls continue one chain.
class BlowfishChainContext {
public:
    static constexpr std::size_t ChainKeyLimit = 56;

    explicit BlowfishChainContext(std::string_view key) : cipher(key.substr(0, ChainKeyLimit)) {}

    void ChainEncryptBuffer(std::span<char> bytes);
    void ChainDecryptBuffer(std::span<char> bytes);

private:
    Blowfish cipher;
    BlowfishBlock iv{};
};
