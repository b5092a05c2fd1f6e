#include "host/lingo_call.h"

#include "host/boundary.h"

const HostValue& LingoCall::Value(std::int32_t position) const {
    if (!Has(position))
        throw HostFailure{HostErrBadValue};
    return info.args[position];
}

std::int32_t LingoCall::Integer(std::int32_t position) const {
    std::int32_t number = 0;
    ThrowIfHostFailed(values.ReadInteger(&Value(position), &number));
    return number;
}

double LingoCall::Float(std::int32_t position) const {
    double number = 0;
    ThrowIfHostFailed(values.ReadFloat(&Value(position), &number));
    return number;
}

const char* LingoCall::Text(std::int32_t position) {
    BorrowedText& text = texts.at(textCount);
    ThrowIfHostFailed(text.Borrow(values, Value(position)));
    ++textCount;
    return text.Get();
}

std::int32_t LingoCall::TextLength(std::int32_t position) const {
    std::int32_t length = 0;
    ThrowIfHostFailed(values.TextLength(&Value(position), &length));
    return length;
}

HRESULT LingoCall::AnswerInteger(std::int32_t number) {
    const HRESULT returned = ReturnTexts();
    return returned != S_OK ? returned : values.MakeInteger(number, &info.result);
}

HRESULT LingoCall::AnswerFloat(double number) {
    const HRESULT returned = ReturnTexts();
    return returned != S_OK ? returned : values.MakeFloat(number, &info.result);
}

HRESULT LingoCall::AnswerText(const char* text) {
    const HRESULT returned = ReturnTexts();
    return returned != S_OK ? returned : values.MakeText(text, &info.result);
}

HRESULT LingoCall::AnswerNothing() {
    HRESULT last = S_OK;
    for (std::size_t i = 0; i < textCount; ++i)
        last = texts[i].Return();
    return last;
}

HRESULT LingoCall::ReturnTexts() {
    HRESULT firstFailure = S_OK;
    for (std::size_t i = 0; i < textCount; ++i) {
        const HRESULT returned = texts[i].Return();
        if (firstFailure == S_OK)
            firstFailure = returned;
    }
    return firstFailure;
}
