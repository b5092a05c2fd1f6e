#pragma once

#include <optional>
#include <string_view>

#include "automation_bridge/base/xstring.h"
#include "host/value_services.h"

// Text on its way to and from the host. Inside the bridge it is in the system code page; a Unicode
// host passes and expects UTF-8.

// False until a session has read the host's version.
bool HostIsUnicode();
void SetHostIsUnicode(bool isUnicode);

// The code page of Lingo text, given the one to assume of a host that is not Unicode.
inline UINT LingoCodePage(UINT otherwise = CP_ACP) {
    return HostIsUnicode() ? CP_UTF8 : otherwise;
}

CXString ToLingoText(std::string_view ansi);
CXString FromLingoText(std::string_view hostText);

// Nothing when the host refuses. The first takes the bytes as they are.
std::optional<HostSymbol> LingoTextToSymbol(IHostValues& values, const char* hostText);
std::optional<HostSymbol> AnsiToLingoSymbol(IHostValues& values, std::string_view ansi);
std::optional<HostSymbol> WideToLingoSymbol(IHostValues& values, std::wstring_view wide);
// For a name from type information, taken as it is. One that could not be read is empty, and has
// no symbol.
std::optional<HostSymbol> NameToSymbol(IHostValues& values, const CXString& name);

// Empty when the host refuses. The first gives the bytes as they are.
CXString LingoSymbolToText(IHostValues& values, HostSymbol symbol);
CXString LingoSymbolToAnsi(IHostValues& values, HostSymbol symbol);
