#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

// "151A5780-32BD-11D0-8151-00AA005F3C08"_guid. A malformed text does not compile.
consteval GUID operator""_guid(const char* characters, std::size_t length) {
    constexpr std::string_view Form = "00000000-0000-0000-0000-000000000000";
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string_view text(characters, length);
    if (length != Form.size())
        throw std::invalid_argument("not a GUID");

    const auto take = [&](auto& field) {
        if (text.starts_with('-'))
            text.remove_prefix(1);
        for (std::size_t i = 0; i < 2 * sizeof field; ++i, text.remove_prefix(1)) {
            const std::size_t digit = Digits.find(text.front());
            if (digit == Digits.npos)
                throw std::invalid_argument("not a GUID");
            field = field * Digits.size() + digit;
        }
    };
    GUID guid{};
    take(guid.Data1);
    take(guid.Data2);
    take(guid.Data3);
    for (auto& byte : guid.Data4)
        take(byte);
    return guid;
}
