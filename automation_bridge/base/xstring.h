#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// 8-bit text, in the system code page unless its user says otherwise.
using CXString = std::string;

// Both keep embedded zeros, and raise the system's error for a code page that it refuses.
std::wstring ToWide(std::string_view text, UINT codePage = CP_ACP);
CXString FromWide(std::wstring_view text, UINT codePage = CP_ACP);
CXString Recode(std::string_view text, UINT fromCodePage, UINT toCodePage);

// For short texts only: at most 63 bytes.
[[gnu::format(gnu_printf, 1, 2)]] CXString Format(const char* format, ...);

std::string_view WithoutTrailingLineBreaks(std::string_view text);
std::string_view UpToFirstZero(std::string_view text);

// -1, 0 or 1 by the system's collation. The flags are those of CompareString.
int CompareTextA(std::string_view a, std::string_view b, DWORD flags);

// Whether the pattern compares equal to as many bytes of the text, from the position on.
bool MatchAt(std::string_view text, std::size_t position, std::string_view pattern, DWORD flags);

// The first match at or after `start`, and the last match at or before it.
std::optional<std::size_t> Find(std::string_view text, std::size_t start, std::string_view pattern,
                                DWORD flags);
std::optional<std::size_t> FindBackwards(std::string_view text, std::size_t start,
                                         std::string_view pattern, DWORD flags);
