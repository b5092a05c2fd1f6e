#include "automation_bridge/lingo/host_text.h"

namespace {

constexpr int SymbolTextSize = 255;

bool hostIsUnicode = false;

}  // namespace

bool HostIsUnicode() {
    return hostIsUnicode;
}

void SetHostIsUnicode(bool isUnicode) {
    hostIsUnicode = isUnicode;
}

CXString ToLingoText(std::string_view ansi) {
    return hostIsUnicode ? Recode(ansi, CP_ACP, CP_UTF8) : CXString(ansi);
}

CXString FromLingoText(std::string_view hostText) {
    return hostIsUnicode ? Recode(hostText, CP_UTF8, CP_ACP) : CXString(hostText);
}

std::optional<HostSymbol> LingoTextToSymbol(IHostValues& values, const char* hostText) {
    HostSymbol symbol = 0;
    if (values.TextToSymbol(hostText, &symbol) != S_OK)
        return std::nullopt;
    return symbol;
}

std::optional<HostSymbol> NameToSymbol(IHostValues& values, const CXString& name) {
    return name.empty() ? std::nullopt : LingoTextToSymbol(values, name.c_str());
}

std::optional<HostSymbol> AnsiToLingoSymbol(IHostValues& values, std::string_view ansi) {
    return LingoTextToSymbol(values, ToLingoText(ansi).c_str());
}

std::optional<HostSymbol> WideToLingoSymbol(IHostValues& values, std::wstring_view wide) {
    return LingoTextToSymbol(values, FromWide(wide, LingoCodePage()).c_str());
}

CXString LingoSymbolToText(IHostValues& values, HostSymbol symbol) {
    char text[SymbolTextSize + 1] = "";
    return values.SymbolToText(symbol, text, SymbolTextSize) == S_OK ? text : "";
}

CXString LingoSymbolToAnsi(IHostValues& values, HostSymbol symbol) {
    return FromLingoText(LingoSymbolToText(values, symbol));
}
