#pragma once

#include <utility>

#include "host/value_services.h"

// Borrows the bytes of a string value and gives them back. The value must outlive it.
class BorrowedText {
public:
    BorrowedText() = default;
    BorrowedText(const BorrowedText&) = delete;
    BorrowedText& operator=(const BorrowedText&) = delete;
    ~BorrowedText() { Return(); }

    template <class Values>
    [[nodiscard]] HRESULT Borrow(Values& values, const HostValue& string) {
        Return();
        const HRESULT result = values.BorrowText(&string, &text);
        if (result != S_OK)
            return result;
        lender = &values;
        value = &string;
        giveBack = [](IMoaUnknown* service, const HostValue* lent) {
            return static_cast<Values*>(service)->ReturnText(lent);
        };
        return S_OK;
    }

    const char* Get() const { return text; }

    // Gives the text back now, for a caller that wants the host's result.
    HRESULT Return() {
        text = nullptr;
        return lender ? giveBack(std::exchange(lender, nullptr), value) : S_OK;
    }

private:
    const char* text = nullptr;
    const HostValue* value = nullptr;
    IMoaUnknown* lender = nullptr;
    HRESULT (*giveBack)(IMoaUnknown*, const HostValue*) = nullptr;
};
