/*
 * Derives a Blowfish cipher's tables from its key, starting from the digits of pi.
 */
#include "file_io/cipher/blowfish.h"

#include <climits>
#include <span>

#include "file_io/cipher/pi_tables.h"

Blowfish::Blowfish(std::string_view key) : tables(PiTables) {
    std::size_t taken = 0;
    for (std::uint32_t& subkey : tables.p) {
        std::uint32_t word = 0;
        // The key repeats as needed, high byte first: "abc" gives 0x61626361, then 0x62636162.
        for (std::size_t i = 0; i < sizeof word; ++i)
            word = word << CHAR_BIT | static_cast<std::uint8_t>(key[taken++ % key.size()]);
        subkey ^= word;
    }

    BlowfishLanes<1> running{};
    const auto replace = [&](std::span<std::uint32_t> table) {
        for (std::size_t i = 0; i < table.size(); i += 2) {
            running = Encipher(running);
            table[i] = running[0].left;
            table[i + 1] = running[0].right;
        }
    };
    // The order matters: each encipherment already uses the entries replaced so far, and the
    // running block carries over between tables.
    replace(tables.p);
    for (auto& box : tables.s)
        replace(box);
}
