/*
 * Interns names in one table for the whole process, so that spellings that differ only in ASCII
 * letter case share a symbol number. The first name gets 1, and IsKnown and Text go back to the
 * table with that number.
 */
#include "standin_host/symbols.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "host/ascii.h"

namespace standin {
namespace {

struct SymbolTable {
    // A deque does not move its entries when it grows at the end, so references returned by Text
    // outlive later additions.
    std::deque<std::string> spellings;  // symbol n is spelled as entry n - 1
    std::unordered_map<std::string, HostSymbol> byLowerCase;
};

SymbolTable& Symbols() {
    static SymbolTable table;
    return table;
}

HostSymbol Intern(std::string_view text) {
    std::string key(text);
    std::ranges::transform(key, key.begin(), ToLowerAscii);
    auto& [spellings, byLowerCase] = Symbols();
    const auto [entry, isNew] = byLowerCase.try_emplace(std::move(key), spellings.size() + 1);
    if (isNew)
        spellings.emplace_back(text);
    return entry->second;
}

}  // namespace

Name::Name(std::string_view text) : symbol(Intern(text)) {}

bool Name::IsKnown() const {
    return symbol > 0 && static_cast<std::size_t>(symbol) <= Symbols().spellings.size();
}

const std::string& Name::Text() const {
    return Symbols().spellings.at(symbol - 1);
}

}  // namespace standin
