#pragma once

#include <windows.h>

#include <string_view>

#include "file_io/files/buffer.h"
#include "file_io/files/file_result.h"

// Conversions of terminated texts. A character that the target lacks becomes "?". Each throws
// FileResultOutOfMemory, or `refusal` when Windows will not convert.

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";

// The buffer's bytes include the terminating zero unit.
Buffer ToUtf16(const char* text, UINT codePage, FileResult refusal);
Buffer FromUtf16(const Buffer& units, UINT codePage, FileResult refusal);

// Between UTF-8 and the code page that Lingo chose. If that is UTF-8, the text passes untouched.
Buffer Utf8ToCodePage(const char* text, FileResult refusal);
Buffer CodePageToUtf8(const char* text, FileResult refusal);
