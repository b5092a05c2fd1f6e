#pragma once

#include <windows.h>

#include <oleauto.h>

#include <cstdint>
#include <utility>

#include "automation_bridge/base/bstring.h"
#include "automation_bridge/base/error.h"

// Owns what a VARIANT holds.
class CVariant : public VARIANT {
public:
    CVariant() : VARIANT() {}
    explicit CVariant(std::int32_t number) : CVariant(OfType(VT_I4)) { lVal = number; }
    explicit CVariant(double number) : CVariant(OfType(VT_R8)) { dblVal = number; }
    explicit CVariant(CBString text);
    // These two add a reference of their own.
    explicit CVariant(IDispatch* object);
    explicit CVariant(IUnknown* object);
    CVariant(CVariant&& other) noexcept : VARIANT(other.Detach()) {}
    CVariant& operator=(CVariant&& other) noexcept {
        std::swap<VARIANT>(*this, other);
        return *this;
    }
    ~CVariant() {
        if (MayOwn())
            VariantClear(this);
    }

    // The zero, empty or null value of a type.
    static CVariant OfType(VARTYPE type) {
        CVariant value;
        value.vt = type;
        return value;
    }
    static CVariant OfDate(DATE date);
    static CVariant CopyOf(const VARIANT& source);
    static CVariant ConvertedFrom(const VARIANT& source, VARTYPE type);
    static CVariant Adopt(const VARIANT& owned);

    // Leaves the value as it was when it fails.
    HRESULT ChangeType(VARTYPE type) { return VariantChangeType(this, this, 0, type); }
    // Unlike the destructor, raises a failure.
    void Clear() {
        if (MayOwn())
            ThrowIfFailed(VariantClear(this));
        vt = VT_EMPTY;
    }
    VARIANT Detach() { return std::exchange<VARIANT>(*this, {}); }

    bool IsObject() const { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

private:
    // Most values are numbers, which are not worth a call into the system.
    bool MayOwn() const { return vt > VT_DATE && vt != VT_BOOL; }
};
static_assert(sizeof(CVariant) == sizeof(VARIANT));

// Stands for an optional argument that was left out.
extern const VARIANT MissingArgVariant;

inline bool IsMissingArg(const VARIANT& value) {
    return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
}

// Owns the texts that a failed Invoke leaves in an EXCEPINFO.
struct CExceptionInfo : EXCEPINFO {
    CExceptionInfo() : EXCEPINFO() {}
    CExceptionInfo(const CExceptionInfo&) = delete;
    CExceptionInfo& operator=(const CExceptionInfo&) = delete;
    ~CExceptionInfo() {
        for (const BSTR text : {bstrSource, bstrDescription, bstrHelpFile})
            CBString::Adopt(text);
    }
};
