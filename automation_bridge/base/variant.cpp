#include "automation_bridge/base/variant.h"

#include "automation_bridge/base/com_ptr.h"

const VARIANT MissingArgVariant = [] {
    VARIANT missing{};
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    return missing;
}();

CVariant::CVariant(CBString text) : CVariant(OfType(VT_BSTR)) {
    bstrVal = text.Detach();
}

CVariant::CVariant(IDispatch* object) : CVariant(OfType(VT_DISPATCH)) {
    pdispVal = ComPtr<IDispatch>(object).Detach();
}

CVariant::CVariant(IUnknown* object) : CVariant(OfType(VT_UNKNOWN)) {
    punkVal = ComPtr<IUnknown>(object).Detach();
}

CVariant CVariant::OfDate(DATE date) {
    CVariant value = OfType(VT_DATE);
    value.date = date;
    return value;
}

CVariant CVariant::CopyOf(const VARIANT& source) {
    CVariant copy;
    ThrowIfFailed(VariantCopy(&copy, const_cast<VARIANT*>(&source)));
    return copy;
}

CVariant CVariant::ConvertedFrom(const VARIANT& source, VARTYPE type) {
    CVariant converted;
    ThrowIfFailed(VariantChangeType(&converted, const_cast<VARIANT*>(&source), 0, type));
    return converted;
}

CVariant CVariant::Adopt(const VARIANT& owned) {
    CVariant adopted;
    static_cast<VARIANT&>(adopted) = owned;
    return adopted;
}
