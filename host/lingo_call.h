#pragma once

#include <array>
#include <cstdint>

#include "host/borrowed_text.h"
#include "host/owned_value.h"
#include "host/value_services.h"

// The arguments and the result of one call of a method-table function.
//
// Positions count from 0. An argument that is missing or that the host cannot convert throws
// HostFailure. Texts stay borrowed until the call is answered or this object goes.
class LingoCall {
public:
    LingoCall(IHostValues& values, CallInfo& info) : values(values), info(info) {}

    bool Has(std::int32_t position) const { return position < info.argCount; }
    const HostValue& Value(std::int32_t position) const;
    std::int32_t Integer(std::int32_t position) const;
    double Float(std::int32_t position) const;
    const char* Text(std::int32_t position);
    // Null when the call ends before the position.
    const char* OptionalText(std::int32_t position) {
        return Has(position) ? Text(position) : nullptr;
    }
    std::int32_t TextLength(std::int32_t position) const;

    // For a result that is built in place.
    HostValue& Result() { return info.result; }

    // Each gives the texts back, makes the result, and returns what `Call` is to return. No result
    // is made when the host refuses a text.
    HRESULT AnswerInteger(std::int32_t number);
    HRESULT AnswerFloat(double number);
    HRESULT AnswerText(const char* text);
    template <class Values>
    HRESULT AnswerValue(OwnedValue<Values>& value) {
        const HRESULT returned = ReturnTexts();
        if (returned == S_OK)
            info.result = value.Detach();
        return returned;
    }
    // Leaves the result as it is and returns what the host said to the last text.
    HRESULT AnswerNothing();

private:
    static constexpr std::size_t MostTexts = 3;

    // The first failure.
    HRESULT ReturnTexts();

    IHostValues& values;
    CallInfo& info;
    std::array<BorrowedText, MostTexts> texts;
    std::size_t textCount = 0;
};
