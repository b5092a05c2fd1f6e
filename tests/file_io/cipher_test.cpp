#include "file_io/cipher/contexts.h"
#include "tests/file_io/movie.h"

namespace {

std::string Chained(const std::string& key, std::string bytes) {
    BlowfishChainContext(key).ChainEncryptBuffer(bytes);
    return bytes;
}

std::string Codebook(const std::string& key, std::string bytes) {
    BlowfishEcbContext(key).EcbEncryptBuffer(bytes);
    return bytes;
}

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
        CHECK(Chained(FromHex(key), FromHex(plain)) == FromHex(enciphered));
        CHECK(Codebook(FromHex(key), WithHalvesReversed(FromHex(plain))) ==
              WithHalvesReversed(FromHex(enciphered)));
    }
}

TEST_CASE("the chain uses 56 bytes of a key and the codebook 72") {
    const std::string key = Noise(100);
    const std::string block = "8 bytes!";
    CHECK(Chained(key, block) == Chained(key.substr(0, 56), block));
    CHECK(Chained(key, block) != Chained(key.substr(0, 55), block));
    CHECK(Codebook(key, block) == Codebook(key.substr(0, 72), block));
    CHECK(Codebook(key, block) != Codebook(key.substr(0, 71), block));
}

TEST_CASE("consecutive calls continue one chain, however the blocks are grouped") {
    const std::string plain = Noise(7 * CipherBlockSize);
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
