#pragma once

#include <cstddef>
#include <string_view>

// Where `text` first occurs in `bytes`, whatever the case of its ASCII letters; else npos.
std::size_t FindIgnoringAsciiCase(std::string_view bytes, std::string_view text);
