#pragma once

#include <cstdint>
#include <string_view>

#include "automation_bridge/base/error.h"
#include "automation_bridge/lingo/value_ref.h"
#include "host/application_services.h"
#include "host/owned_handle.h"
#include "host/owned_value.h"

// Owns one Lingo value; an empty one holds the all-zero value. A value that the host cannot make is
// raised, and the holder then keeps what it had.
class CValueHolder : public OwnedValue<IHostValues> {
public:
    using OwnedValue::OwnedValue;

    CValueRef Ref() const { return {Service(), Get()}; }

    // Takes over the value that `maker` writes to the HostValue* it is given, if it returns S_OK.
    template <class Maker>
    HRESULT TryMake(Maker maker) {
        HostValue made = VoidValue;
        const HRESULT result = maker(&made);
        if (result == S_OK)
            *Receive() = made;
        return result;
    }
    template <class Maker>
    void Make(Maker maker) {
        if (const HRESULT result = TryMake(maker); result != S_OK)
            RaiseError(result);
    }
    void Take(CValueHolder&& other) { *Receive() = other.Detach(); }

    void SetVoid() { *Receive() = VoidValue; }
    void SetInteger(std::int32_t number);
    void SetFloat(double number);
    void SetSymbol(HostSymbol symbol);
    // The name is the host's bytes.
    void SetSymbolByName(const char* name);
    // From the system code page.
    void SetText(std::string_view ansi);
    // The host's bytes; the second hands it embedded zeros too.
    void SetTextRaw(const char* text);
    void SetTextRaw(IHostHandles& handles, std::string_view bytes);
};

// A new handle with the bytes and `zeros` zero bytes after them. Raises when there is none.
OwnedHandle CopyToHandle(IHostHandles& handles, std::string_view bytes, std::size_t zeros = 0);
