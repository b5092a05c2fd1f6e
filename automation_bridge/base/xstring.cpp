#include "automation_bridge/base/xstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "automation_bridge/base/error.h"
#include "host/ascii.h"

namespace {

// `convert` is asked for the length first, as the Windows functions expect.
template <class Text, class Converter>
Text Convert(Converter convert) {
    Text text(convert(nullptr, 0), 0);
    if (text.empty() || convert(text.data(), text.size()) == 0)
        ThrowLastError();
    return text;
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (ToLowerAscii(c) >= 'a' && ToLowerAscii(c) <= 'z');
}

// No collation takes texts for equal that begin with different plain letters or digits. This
// spares a search most of its calls into the system.
bool PlainlyDiffer(char a, char b) {
    return ToLowerAscii(a) != ToLowerAscii(b) && IsAsciiLetterOrDigit(a) && IsAsciiLetterOrDigit(b);
}

}  // namespace

std::wstring ToWide(std::string_view text, UINT codePage) {
    if (text.empty())
        return {};
    return Convert<std::wstring>([&](wchar_t* buffer, int size) {
        return MultiByteToWideChar(codePage, 0, text.data(), text.size(), buffer, size);
    });
}

CXString FromWide(std::wstring_view text, UINT codePage) {
    if (text.empty())
        return {};
    return Convert<CXString>([&](char* buffer, int size) {
        return WideCharToMultiByte(codePage, 0, text.data(), text.size(), buffer, size, nullptr,
                                   nullptr);
    });
}

CXString Recode(std::string_view text, UINT fromCodePage, UINT toCodePage) {
    return FromWide(ToWide(text, fromCodePage), toCodePage);
}

CXString Format(const char* format, ...) {
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

std::string_view WithoutTrailingLineBreaks(std::string_view text) {
    return text.substr(0, text.find_last_not_of("\r\n") + 1);
}

std::string_view UpToFirstZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

int CompareTextA(std::string_view a, std::string_view b, DWORD flags) {
    if (a == b)
        return 0;
    const int order = CompareStringA(LOCALE_NEUTRAL, flags, a.data(), a.size(), b.data(), b.size());
    return order == 0 ? -1 : order - CSTR_EQUAL;
}

bool MatchAt(std::string_view text, std::size_t position, std::string_view pattern, DWORD flags) {
    if (position > text.size() || pattern.size() > text.size() - position)
        return false;
    if (!pattern.empty() && PlainlyDiffer(text[position], pattern.front()))
        return false;
    return CompareTextA(text.substr(position, pattern.size()), pattern, flags) == 0;
}

std::optional<std::size_t> Find(std::string_view text, std::size_t start, std::string_view pattern,
                                DWORD flags) {
    for (std::size_t position = start; position <= text.size(); ++position) {
        if (MatchAt(text, position, pattern, flags))
            return position;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindBackwards(std::string_view text, std::size_t start,
                                         std::string_view pattern, DWORD flags) {
    for (std::size_t end = std::min(start, text.size()) + 1; end > 0; --end) {
        if (MatchAt(text, end - 1, pattern, flags))
            return end - 1;
    }
    return std::nullopt;
}
