#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "automation_bridge/base/xstring.h"
#include "host/borrowed_text.h"
#include "host/boundary.h"
#include "host/value_services.h"

// Reads a Lingo value that somebody else keeps alive.
class CValueRef {
public:
    CValueRef(IHostValues& values, const HostValue& value) : values(&values), value(value) {}

    const HostValue& Get() const { return value; }
    const HostValue* Address() const { return &value; }

    // None of these tests the kind first. What the host refuses reads as void, 0 or empty.
    HostValueType KindOf() const { return Read(&IHostValues::KindOf, HostValueVoid); }
    std::int32_t ToInteger() const { return Read(&IHostValues::ReadInteger, 0); }
    HostSymbol ToSymbol() const { return Read(&IHostValues::ReadSymbol, 0); }
    double ToFloat() const { return Read(&IHostValues::ReadFloat, 0.0); }
    std::int32_t TextLength() const { return Read(&IHostValues::TextLength, 0); }
    // In the system code page.
    CXString ToText() const;

    bool Is(HostValueType kind) const { return KindOf() == kind; }

    // For arguments: a value of another kind fails the Lingo statement, by throwing HostFailure.
    const CValueRef& Expect(HostValueType kind, HRESULT otherwise) const {
        return Is(kind) ? *this : throw HostFailure{otherwise};
    }
    const CValueRef& ExpectString() const { return Expect(HostValueString, HostErrStringExpected); }
    CXString ExpectText() const { return ExpectString().ToText(); }
    std::int32_t ExpectInteger() const {
        return Expect(HostValueInteger, HostErrIntegerExpected).ToInteger();
    }
    std::int32_t ExpectIntegerIn(std::int32_t least, std::int32_t most = INT32_MAX) const {
        const std::int32_t number = ExpectInteger();
        return number >= least && number <= most ? number : throw HostFailure{HostErrBadValue};
    }
    std::optional<std::int32_t> ExpectIntegerOrVoid() const {
        return Is(HostValueVoid) ? std::nullopt : std::optional(ExpectInteger());
    }

private:
    friend class CRawText;

    template <class Reader, class Result>
    Result Read(Reader reader, Result otherwise) const {
        Result result = otherwise;
        return (values->*reader)(&value, &result) == S_OK ? result : otherwise;
    }

    IHostValues* values;
    HostValue value;
};

// Borrows the bytes of a string as the host holds them; what is no string is empty. When the host
// cannot lend a string, that is raised: it must not pass for an empty one.
class CRawText {
public:
    explicit CRawText(const CValueRef& string);

    std::string_view View() const { return view; }

private:
    HostValue value;
    BorrowedText borrowed;
    std::string_view view = "";
};
