/*
 * Checks the functions that encipher whole files, against stored fixtures and against a chain
 * computed here with the same context class. An encrypted file is the zero-padded data in one
 * chain followed by a 64-byte trailer, and the trailer is what lets the exact length come back.
 * The cases encrypt and decrypt in turn on the same file, so each step relies on what the one
 * before left on disk.
 */
#include "file_io/cipher/contexts.h"
#include "tests/file_io/movie.h"

namespace {

const std::string Fox = "The quick brown fox jumps over the lazy dog";

}  // namespace

TEST_CASE_FIXTURE(FileMovie, "an encrypted file is what openssl makes, and a trailer") {
    CHECK(call("kfWriteFileBF", "@a.bin", Fox, Key) == 0);
    CHECK(contents("a.bin") == Fixture("text.cbc"));
    CHECK(call("kfReadFileBF", "@a.bin", Key) == Fox);
    CHECK(call("kfIsEncryptedBF", "@a.bin") == 1);

    // The steps from here on answer with 1 or 0 and must leave the recorded result alone.
    const Value mark = markResult();
    CHECK(call("kfDecryptBF", "@a.bin", Key) == 1);
    CHECK(contents("a.bin") == Fox);
    CHECK(call("kfIsEncryptedBF", "@a.bin") == 0);
    CHECK(call("kfEncryptBF", "@a.bin", Key) == 1);
    CHECK(contents("a.bin") == Fixture("text.cbc"));
    CHECK(result() == mark);
}

TEST_CASE_FIXTURE(FileMovie, "a file of any size is one chain, in place or into a target") {
    constexpr std::size_t Piece = 128 * 1024;
    // The sizes lie on and around the borders of a 128 KiB piece, where a chain restarted for each
    // piece would show.
    for (const std::size_t size : {0u, 8u, 100u, Piece - 1, Piece, 2 * Piece + 5}) {
        CAPTURE(size);
        const std::string plain = Noise(size);
        std::string chain = plain;
        // Zeros fill the last block, so 100 bytes become 104 and 0 bytes stay 0, which leaves only
        // the trailer.
        chain.resize(RoundUpToBlock(size));
        BlowfishChainContext(Key).ChainEncryptBuffer(chain);

        put("a.bin", plain);
        // The target comes first, because the call in place replaces the source that both need.
        // Decryption below keeps the same order.
        CHECK(call("kfEncryptBF", "@a.bin", Key, "@b.bin") == 1);
        CHECK(contents("b.bin").size() == chain.size() + 64);
        CHECK(contents("b.bin").starts_with(chain));
        CHECK(call("kfEncryptBF", "@a.bin", Key) == 1);
        CHECK((contents("a.bin") == contents("b.bin")));

        CHECK(call("kfDecryptBF", "@a.bin", Key, "@b.bin") == 1);
        CHECK(call("kfDecryptBF", "@a.bin", Key) == 1);
        CHECK((contents("a.bin") == plain));
        CHECK((contents("b.bin") == plain));
    }
}

TEST_CASE_FIXTURE(FileMovie, "a target that is the source under another name is done in place") {
    const std::string source = path("a long name.bin");
    put("a long name.bin", Fox);
    REQUIRE(CreateHardLinkA(path("link.bin").c_str(), source.c_str(), nullptr));
    char shortName[MAX_PATH];
    // This needs a volume that makes short names; the check below stops the case where the short
    // name is the long one.
    REQUIRE(GetShortPathNameA(source.c_str(), shortName, sizeof shortName) > 0);
    REQUIRE(std::string(shortName) != source);
    // Every spelling of the source, whatever its form: the file that a name opens decides.
    for (const std::string& target :
         {"@a long name.bin"s, path(".\\A LONG NAME.BIN"), "@link.bin"s, std::string(shortName),
          "\\\\?\\" + source, "\\\\.\\" + source}) {
        CAPTURE(target);
        CHECK(call("kfEncryptBF", "@a long name.bin", Key, target) == 1);
        CHECK(contents("a long name.bin") == Fixture("text.cbc"));
        CHECK(call("kfDecryptBF", "@a long name.bin", Key, target) == 1);
        CHECK(contents("a long name.bin") == Fox);
        // Both names are still there, and no temporary file is left beside them.
        CHECK(names() == std::vector<std::string>{"a long name.bin", "link.bin"});
    }
}

TEST_CASE_FIXTURE(FileMovie, "without a trailer, kfDecryptBF takes a file for keyed text") {
    put("a.bin", Fixture("text.ecb"));
    CHECK(call("kfDecryptBF", "@a.bin", Key) == 1);
    // Without a trailer no length is known, so the 13 characters keep the 3 zeros that filled the
    // second block.
    CHECK(contents("a.bin") == "Hello, world!\0\0\0"s);

    // These are the 48 bytes of data without the trailer. Read as text, they come back without the
    // 5 zeros of padding.
    put("a.bin", Fixture("text.cbc").substr(0, 48));
    CHECK(call("kfReadFileBF", "@a.bin", Key) == Fox);
}

TEST_CASE_FIXTURE(FileMovie, "a file that was never enciphered is not deciphered") {
    const std::string plain = Noise(100);
    put("a.bin", plain);
    CHECK(call("kfEncryptBF", "@a.bin", Key) == 1);
    CHECK(call("kfDecryptBF", "@a.bin", Key) == 1);
    // The trailer went with the first decryption, and 100 bytes are not a whole number of 8-byte
    // blocks, so the file cannot be keyed text either.
    CHECK(call("kfDecryptBF", "@a.bin", Key) == 0);
    CHECK(call("kfDecryptBF", "@a.bin", Key, "@target.bin") == 0);
    CHECK(contents("a.bin") == plain);
    CHECK(!exists("target.bin"));

    // A refusal must neither create a target nor empty one that exists.
    put("target.bin", "old");
    CHECK(call("kfDecryptBF", "@a.bin", Key, "@target.bin") == 0);
    CHECK(contents("target.bin") == "old");
}

TEST_CASE_FIXTURE(FileMovie, "a second layer comes off alone, and a wrong key is not noticed") {
    put("a.bin", Fixture("text.cbc"));
    CHECK(call("kfEncryptBF", "@a.bin", "outer") == 1);
    CHECK(call("kfDecryptBF", "@a.bin", "outer") == 1);
    // Only the outer trailer is removed. The inner one was part of the enciphered data and is back
    // in place for the next call.
    CHECK(contents("a.bin") == Fixture("text.cbc"));
    CHECK(call("kfDecryptBF", "@a.bin", "wrong") == 1);
    // The length comes from the trailer, which the key does not affect, so a wrong key gives 43
    // bytes of noise and the answer 1.
    CHECK(contents("a.bin").size() == Fox.size());
    CHECK(contents("a.bin") != Fox);
}

TEST_CASE_FIXTURE(FileMovie, "an empty key or a file that cannot be opened changes nothing") {
    put("a.bin", Fixture("text.cbc"));
    const Value mark = markResult();
    CHECK(call("kfWriteFileBF", "@a.bin", "text", "") == 7);
    CHECK(call("kfReadFileBF", "@a.bin", "") == "");
    CHECK(call("kfEncryptBF", "@a.bin", "") == 0);
    CHECK(call("kfDecryptBF", "@a.bin", "") == 0);
    // The source is missing but the target exists, so the target must not be touched before the
    // source is open.
    CHECK(call("kfEncryptBF", "@missing", Key, "@a.bin") == 0);
    CHECK(call("kfEncryptBF", "@a.bin", Key, "@no folder/b.bin") == 0);
    CHECK(call("kfIsEncryptedBF", "@missing") == 0);

    // While this lives the file can be read but not changed, so decryption fails in place and
    // works into a target.
    const HeldForReading readOnly(path("a.bin"));
    CHECK(call("kfIsEncryptedBF", "@a.bin") == 1);
    CHECK(call("kfDecryptBF", "@a.bin", Key) == 0);
    CHECK(call("kfDecryptBF", "@a.bin", Key, "@b.bin") == 1);
    CHECK(contents("a.bin") == Fixture("text.cbc"));
    CHECK(result() == mark);
}
