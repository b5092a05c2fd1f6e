/*
 * Compares the piecewise MD5 with the one from SystemMd5 and checks the carry in its bit count. A
 * state goes through Md5Init, then any number of Md5Append calls, then Md5Finish.
 */
#include <numeric>

#include "md5_digest/md5.h"
#include "standin_host/system_md5.h"
#include "tests/support/test_movie.h"

TEST_CASE("a message has one digest however it is cut into pieces") {
    std::string message(200, '\0');
    std::iota(message.begin(), message.end(), 'a');

    // Padding takes at least 9 bytes: 55 + 9 fills one block of 64, while 56 spills into a second.
    // 119 and 120 repeat this a block later.
    for (const std::size_t length : {0, 55, 56, 63, 64, 65, 119, 120, 200}) {
        for (const std::size_t piece : {1, 7, 63, 64, 65, 200}) {
            CAPTURE(length);
            CAPTURE(piece);
            Md5State state;
            Md5Init(state);
            for (std::size_t done = 0; done < length; done += piece) {
                Md5Append(state, message.data() + done, std::min(piece, length - done));
                // A negative length must leave the state as it was, even between pieces.
                Md5Append(state, message.data(), -1);
            }
            Md5Digest digest;
            Md5Finish(state, digest);
            CHECK(std::string(digest.begin(), digest.end()) ==
                  FromHex(SystemMd5(message.substr(0, length))));
        }
    }
}

TEST_CASE("the bit count carries into its high word") {
    Md5State state;
    // Two bytes are 16 bits: 0xFFFFFFF8 + 16 leaves 8 in the low word and carries 1 into the 6.
    Md5Init(state).count = {0xFFFFFFF8, 6};
    Md5Append(state, "ab", 2);
    CHECK(state.count == std::array<std::uint32_t, 2>{8, 7});
}
