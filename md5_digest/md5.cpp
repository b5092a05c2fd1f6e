/*
 * Computes an MD5 digest piece by piece, so the input never has to be in memory as a whole. An
 * Md5State goes through Md5Init, then Md5Append as often as needed, then Md5Finish once. Md5Append
 * hands full 64-byte blocks to Md5ProcessBlock and keeps the remainder in `buffer`; how much waits
 * there is not stored but derived from `count`. Md5Finish sends its padding and the length through
 * Md5Append too.
 */
#include "md5_digest/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using Word = std::uint32_t;
static_assert(std::endian::native == std::endian::little, "words are read as they lie in memory");

// One byte 0x80 and 63 zeros. Md5Finish takes at most 64 bytes from it, so a single block is
// enough.
constexpr std::array<std::uint8_t, Md5BlockSize> Padding{0x80};
constexpr int BitsPerByte = 8;

// Each step waits for `b`, the result of the step before. Whatever does not need `b` is summed
// first, and this keeps the compiler from reordering that sum into the wait.
inline Word Settled(Word value) {
    // Emits no instruction and leaves the value alone, but the compiler must assume that it
    // changed, and so cannot regroup the sum across this point.
    asm("" : "+r"(value));
    return value;
}

inline void StepF(Word& a, Word b, Word c, Word d, Word x, int shift, Word sine) {
    // Takes the bit of `c` where `b` has a 1 and the bit of `d` where it has a 0, with `b` used in
    // one place only.
    a = b + std::rotl(Settled(a + x + sine) + (d ^ (b & (c ^ d))), shift);
}

// The two halves of G share no bit, so they can be added one at a time.
inline void StepG(Word& a, Word b, Word c, Word d, Word x, int shift, Word sine) {
    a = b + std::rotl(Settled(a + x + sine + (c & ~d)) + (b & d), shift);
}

inline void StepH(Word& a, Word b, Word c, Word d, Word x, int shift, Word sine) {
    a = b + std::rotl(Settled(a + x + sine) + (b ^ Settled(c ^ d)), shift);
}

inline void StepI(Word& a, Word b, Word c, Word d, Word x, int shift, Word sine) {
    a = b + std::rotl(Settled(a + x + sine) + (c ^ (b | ~d)), shift);
}

// Reads exactly 64 bytes from `block`, at any alignment, since `word` copies instead of casting
// the pointer.
void Md5ProcessBlock(Md5State& state, const std::uint8_t* block) {
    const auto word = [block](int index) {
        Word value;
        std::memcpy(&value, block + index * sizeof value, sizeof value);
        return value;
    };
    // A copy: the state keeps its old words until the sums at the end need them.
    auto [a, b, c, d] = state.abcd;

    // Each step changes its first argument, which the next step receives as `b`, so the steps
    // cannot be reordered. After four the names are back in place.
    StepF(a, b, c, d, word(0), 7, 0xD76AA478);
    StepF(d, a, b, c, word(1), 12, 0xE8C7B756);
    StepF(c, d, a, b, word(2), 17, 0x242070DB);
    StepF(b, c, d, a, word(3), 22, 0xC1BDCEEE);
    StepF(a, b, c, d, word(4), 7, 0xF57C0FAF);
    StepF(d, a, b, c, word(5), 12, 0x4787C62A);
    StepF(c, d, a, b, word(6), 17, 0xA8304613);
    StepF(b, c, d, a, word(7), 22, 0xFD469501);
    StepF(a, b, c, d, word(8), 7, 0x698098D8);
    StepF(d, a, b, c, word(9), 12, 0x8B44F7AF);
    StepF(c, d, a, b, word(10), 17, 0xFFFF5BB1);
    StepF(b, c, d, a, word(11), 22, 0x895CD7BE);
    StepF(a, b, c, d, word(12), 7, 0x6B901122);
    StepF(d, a, b, c, word(13), 12, 0xFD987193);
    StepF(c, d, a, b, word(14), 17, 0xA679438E);
    StepF(b, c, d, a, word(15), 22, 0x49B40821);

    // The word index now starts at 1 and advances by 5 modulo 16: 1, 6, 11, 0. The StepH round
    // starts at 5 and advances by 3, the StepI round starts at 0 and advances by 7.
    StepG(a, b, c, d, word(1), 5, 0xF61E2562);
    StepG(d, a, b, c, word(6), 9, 0xC040B340);
    StepG(c, d, a, b, word(11), 14, 0x265E5A51);
    StepG(b, c, d, a, word(0), 20, 0xE9B6C7AA);
    StepG(a, b, c, d, word(5), 5, 0xD62F105D);
    StepG(d, a, b, c, word(10), 9, 0x02441453);
    StepG(c, d, a, b, word(15), 14, 0xD8A1E681);
    StepG(b, c, d, a, word(4), 20, 0xE7D3FBC8);
    StepG(a, b, c, d, word(9), 5, 0x21E1CDE6);
    StepG(d, a, b, c, word(14), 9, 0xC33707D6);
    StepG(c, d, a, b, word(3), 14, 0xF4D50D87);
    StepG(b, c, d, a, word(8), 20, 0x455A14ED);
    StepG(a, b, c, d, word(13), 5, 0xA9E3E905);
    StepG(d, a, b, c, word(2), 9, 0xFCEFA3F8);
    StepG(c, d, a, b, word(7), 14, 0x676F02D9);
    StepG(b, c, d, a, word(12), 20, 0x8D2A4C8A);

    StepH(a, b, c, d, word(5), 4, 0xFFFA3942);
    StepH(d, a, b, c, word(8), 11, 0x8771F681);
    StepH(c, d, a, b, word(11), 16, 0x6D9D6122);
    StepH(b, c, d, a, word(14), 23, 0xFDE5380C);
    StepH(a, b, c, d, word(1), 4, 0xA4BEEA44);
    StepH(d, a, b, c, word(4), 11, 0x4BDECFA9);
    StepH(c, d, a, b, word(7), 16, 0xF6BB4B60);
    StepH(b, c, d, a, word(10), 23, 0xBEBFBC70);
    StepH(a, b, c, d, word(13), 4, 0x289B7EC6);
    StepH(d, a, b, c, word(0), 11, 0xEAA127FA);
    StepH(c, d, a, b, word(3), 16, 0xD4EF3085);
    StepH(b, c, d, a, word(6), 23, 0x04881D05);
    StepH(a, b, c, d, word(9), 4, 0xD9D4D039);
    StepH(d, a, b, c, word(12), 11, 0xE6DB99E5);
    StepH(c, d, a, b, word(15), 16, 0x1FA27CF8);
    StepH(b, c, d, a, word(2), 23, 0xC4AC5665);

    StepI(a, b, c, d, word(0), 6, 0xF4292244);
    StepI(d, a, b, c, word(7), 10, 0x432AFF97);
    StepI(c, d, a, b, word(14), 15, 0xAB9423A7);
    StepI(b, c, d, a, word(5), 21, 0xFC93A039);
    StepI(a, b, c, d, word(12), 6, 0x655B59C3);
    StepI(d, a, b, c, word(3), 10, 0x8F0CCC92);
    StepI(c, d, a, b, word(10), 15, 0xFFEFF47D);
    StepI(b, c, d, a, word(1), 21, 0x85845DD1);
    StepI(a, b, c, d, word(8), 6, 0x6FA87E4F);
    StepI(d, a, b, c, word(15), 10, 0xFE2CE6E0);
    StepI(c, d, a, b, word(6), 15, 0xA3014314);
    StepI(b, c, d, a, word(13), 21, 0x4E0811A1);
    StepI(a, b, c, d, word(4), 6, 0xF7537E82);
    StepI(d, a, b, c, word(11), 10, 0xBD3AF235);
    StepI(c, d, a, b, word(2), 15, 0x2AD7D2BB);
    StepI(b, c, d, a, word(9), 21, 0xEB86D391);

    state.abcd[0] += a;
    state.abcd[1] += b;
    state.abcd[2] += c;
    state.abcd[3] += d;
}

std::size_t BufferedBytes(const Md5State& state) {
    // The low word suffices, because only its lowest nine bits matter here. After 70 bytes it
    // holds 560, and 560 / 8 % 64 gives 6.
    return state.count[0] / BitsPerByte % Md5BlockSize;
}

}  // namespace

Md5State& Md5Init(Md5State& state) {
    state.count = {0, 0};
    state.abcd = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    return state;
}

void Md5Append(Md5State& state, const void* bytes, std::int32_t count) {
    if (count <= 0)
        return;
    auto next = static_cast<const std::uint8_t*>(bytes);
    std::size_t left = count;

    // Must be read before `count` grows, or it would describe the buffer after this call.
    const std::size_t buffered = BufferedBytes(state);
    // Joined into 64 bits so that a carry reaches the high word, which first happens at 536870912
    // bytes.
    const auto bits = std::bit_cast<std::uint64_t>(state.count) + std::uint64_t{left} * BitsPerByte;
    state.count = std::bit_cast<decltype(state.count)>(bits);

    if (buffered > 0) {
        // With 60 bytes waiting and 10 new ones, 4 complete the block and 6 go on to the code
        // below.
        const std::size_t taken = std::min(left, Md5BlockSize - buffered);
        std::memcpy(state.buffer.data() + buffered, next, taken);
        if (buffered + taken < Md5BlockSize)
            return;
        Md5ProcessBlock(state, state.buffer.data());
        next += taken;
        left -= taken;
    }
    for (; left >= Md5BlockSize; next += Md5BlockSize, left -= Md5BlockSize)
        Md5ProcessBlock(state, next);
    std::memcpy(state.buffer.data(), next, left);
}

void Md5Finish(Md5State& state, Md5Digest& digest) {
    // At least one byte of padding, and then the length ends a block.
    const auto length = state.count;
    // `length` was saved beforehand because appending the padding raises `count`. With 3 bytes
    // waiting, `used` is 11 and 53 bytes of padding give 3 + 53 + 8 = 64. With 56 waiting, `used`
    // is 0 and a full 64 are added, ending a second block.
    const std::size_t used = (BufferedBytes(state) + sizeof length) % Md5BlockSize;
    Md5Append(state, Padding.data(), Md5BlockSize - used);
    Md5Append(state, length.data(), sizeof length);
    digest = std::bit_cast<Md5Digest>(state.abcd);
}
