/*
 * Holds the two cipher contexts against published vectors and against a plain reference that
 * handles one block at a time. The table of operations lets one loop run the four buffer
 * functions, and a row says which byte order, direction and chaining the reference must use to
 * match. The codebook context keeps no state between blocks, while the chain context carries the
 * last enciphered block on, so a case that needs a new chain takes a new or copied context.
 */
#include <bit>
#include <cstring>

#include "file_io/cipher/contexts.h"
#include "tests/file_io/movie.h"

namespace {

// The context is new in each call, so the chain starts from a zero block. The bytes are a copy,
// and the caller's string stays as it was.
std::string Chained(const std::string& key, std::string bytes) {
    BlowfishChainContext(key).ChainEncryptBuffer(bytes);
    return bytes;
}

std::string Codebook(const std::string& key, std::string bytes) {
    BlowfishEcbContext(key).EcbEncryptBuffer(bytes);
    return bytes;
}

// The buffer operations, and what the one-block cipher makes of the same bytes, block after block.
// A last piece shorter than a block stays as it is.
struct BufferOperation {
    const char* name;
    // Both contexts are passed to every operation so that all fit one signature. The chain is not
    // const, because working on a buffer moves it on.
    void (*buffered)(const BlowfishEcbContext&, BlowfishChainContext&, std::span<char>);
    std::endian order;
    bool encrypts;
    bool chained;
};

constexpr BufferOperation Operations[] = {
    {"EcbEncryptBuffer",
     [](const BlowfishEcbContext& ecb, BlowfishChainContext&, std::span<char> bytes) {
         ecb.EcbEncryptBuffer(bytes);
     },
     std::endian::little, true, false},
    {"EcbDecryptBuffer",
     [](const BlowfishEcbContext& ecb, BlowfishChainContext&, std::span<char> bytes) {
         ecb.EcbDecryptBuffer(bytes);
     },
     std::endian::little, false, false},
    {"ChainEncryptBuffer",
     [](const BlowfishEcbContext&, BlowfishChainContext& chain, std::span<char> bytes) {
         chain.ChainEncryptBuffer(bytes);
     },
     std::endian::big, true, true},
    {"ChainDecryptBuffer",
     [](const BlowfishEcbContext&, BlowfishChainContext& chain, std::span<char> bytes) {
         chain.ChainDecryptBuffer(bytes);
     },
     std::endian::big, false, true},
};

// The bytes 01 02 03 04 give 0x01020304 in big order and 0x04030201 in little order. Copying with
// memcpy avoids any demand on the alignment of the buffer.
std::uint32_t LoadHalf(const char* bytes, std::endian order) {
    std::uint32_t half;
    std::memcpy(&half, bytes, sizeof half);
    return order == std::endian::native ? half : __builtin_bswap32(half);
}

void StoreHalf(char* bytes, std::uint32_t half, std::endian order) {
    half = order == std::endian::native ? half : __builtin_bswap32(half);
    std::memcpy(bytes, &half, sizeof half);
}

std::string OneBlockAtATime(const Blowfish& cipher, const BufferOperation& operation,
                            std::string bytes) {
    constexpr std::size_t Right = offsetof(BlowfishBlock, right);
    BlowfishBlock chain{};
    // The loop ends when less than a block is left: of 13 bytes, 8 are enciphered and 5 stay.
    for (std::size_t at = 0; at + CipherBlockSize <= bytes.size(); at += CipherBlockSize) {
        char* block = bytes.data() + at;
        // The block is copied before anything is stored, as deciphering still needs the enciphered
        // bytes for the chain after the buffer has been overwritten.
        const BlowfishBlock in{LoadHalf(block, operation.order),
                               LoadHalf(block + Right, operation.order)};
        BlowfishBlock out;
        if (operation.encrypts) {
            // Chaining mixes the previous enciphered block in before the cipher. Without it, chain
            // is still set below but never used.
            out = cipher.Encipher<1>({operation.chained ? in ^ chain : in})[0];
            chain = out;
        } else {
            out = cipher.Decipher<1>({in})[0];
            if (operation.chained)
                out = out ^ chain;
            // When deciphering, the next block needs this block as it was read, not as it came
            // out.
            chain = in;
        }
        StoreHalf(block, out.left, operation.order);
        StoreHalf(block + Right, out.right, operation.order);
    }
    return bytes;
}

// Expects a block of 8 bytes: 01234567 89ABCDEF becomes 67452301 EFCDAB89.
std::string WithHalvesReversed(std::string block) {
    std::reverse(block.begin(), block.begin() + 4);
    std::reverse(block.begin() + 4, block.end());
    return block;
}

}  // namespace

TEST_CASE("both contexts give the published vectors, each in its byte order") {
    const std::array<const char*, 3> vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
         "05044B62FA52D080"},
    };
    for (const auto& [key, plain, enciphered] : vectors) {
        CAPTURE(enciphered);
        // With a zero block to start from, the first block of a chain equals the bare cipher, so
        // the vectors hold unchanged.
        CHECK(Chained(FromHex(key), FromHex(plain)) == FromHex(enciphered));
        // The codebook loads each half low byte first, so the text and the result are turned round
        // but the key is not.
        CHECK(Codebook(FromHex(key), WithHalvesReversed(FromHex(plain))) ==
              WithHalvesReversed(FromHex(enciphered)));
    }
}

TEST_CASE("the chain uses 56 bytes of a key and the codebook 72") {
    const std::string key = Noise(100);
    const std::string block = "8 bytes!";
    CHECK(Chained(key, block) == Chained(key.substr(0, 56), block));
    // One byte less must change the result, which shows that the last byte within the limit really
    // counts.
    CHECK(Chained(key, block) != Chained(key.substr(0, 55), block));
    CHECK(Codebook(key, block) == Codebook(key.substr(0, 72), block));
    CHECK(Codebook(key, block) != Codebook(key.substr(0, 71), block));
}

TEST_CASE("consecutive calls continue one chain, however the blocks are grouped") {
    const std::string plain = Noise(7 * CipherBlockSize);
    // The first and last cuts leave one of the two pieces empty, and an empty piece must not
    // disturb the chain.
    for (std::size_t cut = 0; cut <= plain.size(); cut += CipherBlockSize) {
        CAPTURE(cut);
        std::string bytes = plain;
        BlowfishChainContext writer(Key), reader(Key);
        writer.ChainEncryptBuffer(std::span(bytes).first(cut));
        writer.ChainEncryptBuffer(std::span(bytes).subspan(cut));
        CHECK(bytes == Chained(Key, plain));
        reader.ChainDecryptBuffer(std::span(bytes).first(cut));
        reader.ChainDecryptBuffer(std::span(bytes).subspan(cut));
        CHECK(bytes == plain);
    }
}

// Blocks go through the cipher several at a time. Up to 20 blocks, every count of blocks leaves
// each possible rest when they are grouped in fewer than 10.
TEST_CASE("the buffer operations equal the one-block cipher for every length and key length") {
    constexpr std::size_t MostBlocks = 20;
    const std::string noise = Noise((MostBlocks + 1) * CipherBlockSize);
    // Up to this limit both contexts use the whole key, so one cipher can serve as the reference
    // for both. A longer key would make them differ.
    for (std::size_t keyLength = 1; keyLength <= BlowfishChainContext::ChainKeyLimit; ++keyLength) {
        CAPTURE(keyLength);
        const std::string key = noise.substr(noise.size() - keyLength);
        const Blowfish cipher(key);
        const BlowfishEcbContext ecb(key);
        const BlowfishChainContext chain(key);
        for (const BufferOperation& operation : Operations) {
            const std::string name = operation.name;
            CAPTURE(name);
            for (std::size_t length = 0; length < noise.size(); ++length) {
                CAPTURE(length);
                std::string bytes = noise.substr(0, length);
                // A copy starts the chain afresh without setting up the key again for every
                // length.
                BlowfishChainContext fresh = chain;
                operation.buffered(ecb, fresh, bytes);
                CHECK(bytes == OneBlockAtATime(cipher, operation, noise.substr(0, length)));
            }
        }
    }
}
