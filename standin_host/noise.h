#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

namespace standin {

// Bytes of every value, the same in every run.
inline std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::ranges::generate(bytes, std::minstd_rand());
    return bytes;
}

}  // namespace standin
