#pragma once

#include <string>
#include <string_view>

#include "host/values.h"

namespace standin {

// An interned name. Letter case does not count, and the first spelling met is the one kept.
struct Name {
    Name(std::string_view text);
    Name(const char* text) : Name(std::string_view(text)) {}
    Name(const std::string& text) : Name(std::string_view(text)) {}
    explicit Name(HostSymbol symbol) : symbol(symbol) {}

    bool IsKnown() const;
    const std::string& Text() const;

    auto operator<=>(const Name&) const = default;

    HostSymbol symbol;
};

}  // namespace standin
