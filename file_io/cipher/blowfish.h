#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The Blowfish block cipher, on numbers. How bytes become numbers is a context's business.

constexpr std::size_t BlowfishRounds = 16;

struct BlowfishTables {
    std::uint32_t p[BlowfishRounds + 2];
    std::uint32_t s[4][256];
};

struct BlowfishBlock {
    std::uint32_t left;
    std::uint32_t right;

    friend BlowfishBlock operator^(BlowfishBlock a, BlowfishBlock b) {
        return {a.left ^ b.left, a.right ^ b.right};
    }
};
static_assert(sizeof(BlowfishBlock) == 8);

// Each round waits for the table look-ups of the one before. Blocks that do not depend on one
// another go through the rounds side by side, in lanes, and fill those waits.
template <std::size_t Lanes>
using BlowfishLanes = std::array<BlowfishBlock, Lanes>;

class Blowfish {
public:
    // The key has at least one byte. Bytes beyond the first 72 have no effect.
    explicit Blowfish(std::string_view key);

    template <std::size_t Lanes>
    [[gnu::always_inline]] BlowfishLanes<Lanes> Encipher(BlowfishLanes<Lanes> blocks) const {
        return RunRounds<+1>(blocks, &tables.p[0]);
    }
    template <std::size_t Lanes>
    [[gnu::always_inline]] BlowfishLanes<Lanes> Decipher(BlowfishLanes<Lanes> blocks) const {
        return RunRounds<-1>(blocks, &tables.p[BlowfishRounds + 1]);
    }

private:
    [[gnu::always_inline]] std::uint32_t F(std::uint32_t x) const {
        const auto& s = tables.s;
        return ((s[0][x >> 24] + s[1][x >> 16 & 0xFF]) ^ s[2][x >> 8 & 0xFF]) + s[3][x & 0xFF];
    }

    // The two directions differ only in the end of the P-array from which they take the subkeys.
    // A lane's left half is kept keyed for the round that takes it, so the subkey goes into the
    // other half while that round waits for its look-ups, not after them.
    template <int Step, std::size_t Lanes>
    [[gnu::always_inline]] BlowfishLanes<Lanes> RunRounds(BlowfishLanes<Lanes> blocks,
                                                          const std::uint32_t* subkey) const {
#pragma GCC unroll BlowfishRounds
        for (BlowfishBlock& block : blocks)
            block.left ^= *subkey;
#pragma GCC unroll BlowfishRounds
        for (std::size_t round = 0; round < BlowfishRounds; ++round) {
            subkey += Step;
#pragma GCC unroll BlowfishRounds
            for (BlowfishBlock& block : blocks)
                block = {(block.right ^ *subkey) ^ F(block.left), block.left};
        }
#pragma GCC unroll BlowfishRounds
        for (BlowfishBlock& block : blocks)
            block = {block.right ^ subkey[Step], block.left};
        return blocks;
    }

    BlowfishTables tables;
};
