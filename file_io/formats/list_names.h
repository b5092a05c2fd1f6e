#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "file_io/formats/lingo_values.h"
#include "file_io/formats/list_records.h"

// A property's name as the text that a list file holds, and back. Numbers take no notice of the
// locale, and no text is converted.

using KeyTextBuffer = std::array<char, KeyTextLimit + 1>;

// The result lies in `buffer`. It is empty for a kind of name that has no text.
std::string_view KeyTextOf(const HostValue& name, HostValueType keyKind, KeyTextBuffer& buffer);

// Void for a kind of name that has no text, so that the property keeps its value and its place.
LingoValue MakePropertyName(std::uint32_t keyKind, const char* keyText);
