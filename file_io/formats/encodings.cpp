/*
 * Carries terminated text between code pages by way of UTF-16. Each Windows conversion runs twice
 * through one lambda, first with no room to learn the size, then into a buffer of exactly that
 * size.
 */
#include "file_io/formats/encodings.h"

#include "file_io/files/settings.h"

namespace {

// Tells Windows to convert up to and including the terminator.
constexpr int Terminated = -1;

// The system's code page can be UTF-8 too.
bool IsUtf8(UINT codePage) {
    return (codePage == CP_ACP ? GetACP() : codePage) == CP_UTF8;
}

Buffer Convert(const char* text, UINT from, UINT to, FileResult refusal) {
    // A plain copy also keeps malformed UTF-8 bytes, which a trip through UTF-16 would replace.
    if (IsUtf8(from) && IsUtf8(to))
        return Buffer::CopyOf(text);
    return FromUtf16(ToUtf16(text, from, refusal), to, refusal);
}

}  // namespace

Buffer ToUtf16(const char* text, UINT codePage, FileResult refusal) {
    const auto convert = [&](char* units, int room) {
        const int count = MultiByteToWideChar(codePage, 0, text, Terminated,
                                              reinterpret_cast<wchar_t*>(units), room);
        // The terminator is counted, so even an empty text gives 1 and 0 can only mean failure.
        Require(count > 0, refusal);
        return count;
    };
    const int count = convert(nullptr, 0);
    Buffer units(count * sizeof(wchar_t));
    convert(units.Data(), count);
    return units;
}

Buffer FromUtf16(const Buffer& units, UINT codePage, FileResult refusal) {
    // UTF-8 lacks no character, and Windows refuses a replacement for it.
    const char* replacement = IsUtf8(codePage) ? nullptr : "?";
    const auto convert = [&](char* text, int room) {
        const int count =
            WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(units.Text()),
                                Terminated, text, room, replacement, nullptr);
        Require(count > 0, refusal);
        return count;
    };
    Buffer text(convert(nullptr, 0));
    // The count includes the terminator, which the size must not: "abc" converts to 4 bytes and is
    // shortened to 3.
    text.Shorten(convert(text.Data(), text.Size()) - 1);
    return text;
}

Buffer Utf8ToCodePage(const char* text, FileResult refusal) {
    return Convert(text, CP_UTF8, settings.fileCodePage, refusal);
}

Buffer CodePageToUtf8(const char* text, FileResult refusal) {
    return Convert(text, settings.fileCodePage, CP_UTF8, refusal);
}
