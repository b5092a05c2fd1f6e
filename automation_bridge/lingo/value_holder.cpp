#include "automation_bridge/lingo/value_holder.h"

#include <algorithm>

#include "automation_bridge/lingo/host_text.h"

void CValueHolder::SetInteger(std::int32_t number) {
    Make([&](HostValue* made) { return Service().MakeInteger(number, made); });
}

void CValueHolder::SetFloat(double number) {
    Make([&](HostValue* made) { return Service().MakeFloat(number, made); });
}

void CValueHolder::SetSymbol(HostSymbol symbol) {
    Make([&](HostValue* made) { return Service().MakeSymbol(symbol, made); });
}

void CValueHolder::SetSymbolByName(const char* name) {
    const auto symbol = LingoTextToSymbol(Service(), name);
    if (!symbol)
        RaiseError(HostErrGeneric);
    SetSymbol(*symbol);
}

void CValueHolder::SetText(std::string_view ansi) {
    SetTextRaw(ToLingoText(ansi).c_str());
}

void CValueHolder::SetTextRaw(const char* text) {
    Make([&](HostValue* made) { return Service().MakeText(text, made); });
}

void CValueHolder::SetTextRaw(IHostHandles& handles, std::string_view bytes) {
    OwnedHandle text = CopyToHandle(handles, bytes, 1);
    Make([&](HostValue* made) { return Service().MakeTextFromHandle(text.Detach(), made); });
}

OwnedHandle CopyToHandle(IHostHandles& handles, std::string_view bytes, std::size_t zeros) {
    OwnedHandle handle(handles, handles.HandleNew(bytes.size() + zeros));
    char* memory = handle ? handle.Lock() : nullptr;
    if (!memory)
        ThrowOutOfMemory();
    std::fill_n(std::ranges::copy(bytes, memory).out, zeros, '\0');
    handle.Unlock();
    return handle;
}
