/*
 * Turns property names into the text stored in list files and back, with the kind of name choosing
 * the format. KeyTextOf writes into the caller's buffer, and MakePropertyName parses such text
 * leniently, so damaged number text yields zeros instead of an error. Points pass through Swapped
 * in both directions, so the two functions must change together.
 */
#include "file_io/formats/list_names.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>

namespace {

constexpr char CoordinateSeparator = ',';

// A float with too many digits for a name is written with an exponent, which keeps its value.
// std::to_chars would spare the care for the locale, but add half again to the library's size.
std::string_view FormatFloat(double number, KeyTextBuffer& buffer) {
    // snprintf returns the length that the whole text needs, even when it was cut: 1e300 would
    // take 317 characters, so the length alone shows whether it fitted.
    std::size_t length = std::snprintf(buffer.data(), buffer.size(), "%1.15f", number);
    if (length > KeyTextLimit)
        length = std::snprintf(buffer.data(), buffer.size(), "%.16e", number);
    // LeadingNumber reads only a point, so a locale's comma would end the number there and lose
    // the fraction.
    std::replace(buffer.begin(), buffer.begin() + length, *std::localeconv()->decimal_point, '.');
    return {buffer.data(), length};
}

char* FormatPoint(char* first, char* last, PointRecord stored) {
    char* separator = std::to_chars(first, last, stored[0]).ptr;
    *separator = CoordinateSeparator;
    return std::to_chars(separator + 1, last, stored[1]).ptr;
}

// 0 when the text does not begin with a number.
template <class Number>
Number LeadingNumber(std::string_view text) {
    // from_chars accepts neither leading blanks nor a plus sign. For a text of nothing else,
    // find_first_not_of gives npos, which min turns into the whole length.
    text.remove_prefix(std::min(text.find_first_not_of(" \t+"), text.size()));
    Number number = 0;
    // Parsing stops at the first character that does not fit, so "12,-5" gives 12. A number out of
    // range leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

PointRecord ParsePoint(std::string_view text) {
    const std::size_t separator = text.find(CoordinateSeparator);
    if (separator == text.npos)
        return {};
    return {LeadingNumber<std::int32_t>(text),
            LeadingNumber<std::int32_t>(text.substr(separator + 1))};
}

}  // namespace

std::string_view KeyTextOf(const HostValue& name, HostValueType keyKind, KeyTextBuffer& buffer) {
    IHostUtilities& host = *Services().hostUtilities;
    char* const first = buffer.data();
    // The host and to_chars get only the bytes before last, so the zero there still ends a text
    // that fills them all.
    char* const last = first + KeyTextLimit;
    *first = *last = '\0';

    switch (keyKind) {
    case HostValueSymbol:
        RequireRead(host.SymbolToText(ReadValue<HostSymbol>(&IHostUtilities::ReadSymbol, name),
                                      first, KeyTextLimit));
        return first;
    case HostValueString:
        RequireRead(host.CopyText(&name, first, KeyTextLimit));
        return first;
    case HostValueInteger: {
        const auto number = ReadValue<std::int32_t>(&IHostUtilities::ReadInteger, name);
        // to_chars writes no terminator, so the view takes its length from the returned end.
        return {first, std::to_chars(first, last, number).ptr};
    }
    case HostValueFloat:
        return FormatFloat(ReadValue<double>(&IHostUtilities::ReadFloat, name), buffer);
    case HostValuePoint: {
        const auto point = ReadValue<PointRecord>(&IHostUtilities::ReadPoint, name);
        return {first, FormatPoint(first, last, Swapped(point))};
    }
    default:
        return first;
    }
}

// The kind comes straight from the file and may be any number, hence the plain integer type and
// the default case.
LingoValue MakePropertyName(std::uint32_t keyKind, const char* keyText) {
    switch (keyKind) {
    case HostValueVoid:
        return MakeSymbolValue("");
    case HostValueSymbol:
        return MakeSymbolValue(keyText);
    case HostValueString:
        return MakeValue(&IHostUtilities::MakeText, keyText);
    case HostValueInteger:
        return MakeValue(&IHostUtilities::MakeInteger, LeadingNumber<std::int32_t>(keyText));
    case HostValueFloat:
        return MakeValue(&IHostUtilities::MakeFloat, LeadingNumber<double>(keyText));
    case HostValuePoint: {
        const PointRecord point = Swapped(ParsePoint(keyText));
        return MakeValue(&IHostUtilities::MakePoint, &point);
    }
    default:
        return MakeVoidValue();
    }
}
