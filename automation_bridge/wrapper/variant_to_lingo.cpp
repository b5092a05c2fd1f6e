// VARIANTs on their way to Lingo. They are read where they lie, so that a large or deeply nested
// array is not copied first.

#include "automation_bridge/base/safe_array.h"
#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/lingo/list_ref.h"
#include "automation_bridge/lingo/xtra_object.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// Lost elements go unreported here. A caller that must record them uses ConvertResult.
bool CSmartWrapper::VariantToLingo(const VARIANT& source, CValueHolder& out) const {
    out.SetVoid();
    bool lostElement = false;
    return ToLingo(source, out, 0, lostElement);
}

// For an array of three elements of which one has no rule, the answer is true and the list has a
// void in that place, yet the error is recorded. A false answer leaves `result` void.
bool CSmartWrapper::ConvertResult(const VARIANT& source, CValueHolder& result) {
    result.SetVoid();
    bool lostElement = false;
    const bool isConverted = ToLingo(source, result, 0, lostElement);
    if (!isConverted || lostElement)
        SetErrorById(IDS_CANNOT_CONVERT_TO_LINGO);
    return isConverted;
}

bool CSmartWrapper::WriteBackByRef(const VARIANT& byRefResult, const CValueRef& argument) {
    CValueHolder value = NewValue();
    // Xtra objects are turned away before their #Value is read. For the rest, the read shows that
    // there is a #Value to write to; the value read is then overwritten.
    if (!argument.Is(HostValueObject) || CXtraObject(*this, argument.Get()) ||
        !ReadValueProperty(argument, value))
        return false;

    // The argument keeps its old #Value when nothing could be converted. The answer is still true,
    // since it tells only that the argument has a #Value; the error is recorded.
    if (!ConvertResult(byRefResult, value))
        return true;
    CValueHolder key = NewValue();
    key.SetSymbol(session->GetSymbol(Sym_Value));
    ThrowIfFailed(hostLists->PropSet(argument.Address(), key.Address(), value.Address()));
    return true;
}

// Leaves `out` alone unless it succeeds.
bool CSmartWrapper::ToLingo(const VARIANT& source, CValueHolder& out, int depth,
                            bool& lostElement) const {
    // Tested before VT_ARRAY, as an array by reference carries both bits. VariantCopyInd yields a
    // VARIANT that is no longer by reference, so this recurses only once and the depth stays the
    // same. A null reference counts as having no rule.
    if (source.vt & VT_BYREF) {
        CVariant target;
        return source.byref && SUCCEEDED(VariantCopyInd(&target, const_cast<VARIANT*>(&source))) &&
               ToLingo(target, out, depth, lostElement);
    }
    if (source.vt & VT_ARRAY)
        return ArrayToLingo(source, out, depth, lostElement);

    switch (source.vt) {
    case VT_EMPTY:
        // Nothing is written, so `out` must be void on entry. All callers see to that.
        return true;
    case VT_NULL:
        NullToLingo(Sym_Null, out);
        return true;
    case VT_I4:
    case VT_ERROR:
        // `lVal` and `scode` share their place in the union. An error code such as 0x80020004
        // reaches Lingo as -2147352572.
        out.SetInteger(source.lVal);
        return true;
    case VT_BOOL:
        // VARIANT_TRUE is -1, but Lingo gets 1.
        out.SetInteger(source.boolVal != VARIANT_FALSE);
        return true;
    case VT_I1:
    case VT_I2:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
        out.SetInteger(CVariant::ConvertedFrom(source, VT_I4).lVal);
        return true;
    case VT_UI4:
    case VT_UINT:
        // VariantChangeType may copy the bits instead, and so make the number negative.
        if (source.ulVal > INT32_MAX)
            IssueComError(DISP_E_OVERFLOW);
        out.SetInteger(source.ulVal);
        return true;
    case VT_R8:
        out.SetFloat(source.dblVal);
        return true;
    case VT_R4:
    case VT_CY:
    case VT_DECIMAL:
        // Currency and decimal values can have more digits than a double holds, about 15, and are
        // then rounded.
        out.SetFloat(CVariant::ConvertedFrom(source, VT_R8).dblVal);
        return true;
    case VT_DATE:
        return NewDateWrapperValue(*this, source.date, out, &settings);
    case VT_BSTR:
        return TextToLingo(source.bstrVal, out);
    case VT_CLSID:
        out.SetTextRaw(FromWide(ViewOf(CVariant::ConvertedFrom(source, VT_BSTR).bstrVal)).c_str());
        return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // `punkVal` and `pdispVal` share their place, so one test serves both types. A null object
        // becomes #Nothing, whereas VT_NULL becomes #Null.
        if (!source.punkVal) {
            NullToLingo(Sym_Nothing, out);
            return true;
        }
        // Only a VT_UNKNOWN is asked which interfaces it offers. A VT_DISPATCH becomes an
        // automation wrapper at once, even if it could enumerate.
        return source.vt == VT_UNKNOWN
                   ? UnknownToLingo(*source.punkVal, out)
                   : NewAutomationWrapperValue(*this, source.pdispVal, out, &settings);
    default:
        // Raises when the type is not even one that a VARIANT may have.
        CVariant::CopyOf(source);
        return false;
    }
}

bool CSmartWrapper::ArrayToLingo(const VARIANT& source, CValueHolder& out, int depth,
                                 bool& lostElement) const {
    // An array that was never dimensioned has no SAFEARRAY, or one without dimensions.
    SAFEARRAY* const array = source.parray;
    const UINT dimensions = array ? SafeArrayGetDim(array) : 0;

    // Bytes in one dimension, or none, become binary data. Bytes in two or more dimensions have no
    // rule, and neither do arrays of other plain types such as VT_I4.
    if (source.vt == (VT_ARRAY | VT_UI1) && dimensions <= 1) {
        if (dimensions == 0)
            return NewBinaryWrapperValue(*this, {}, ContentsType::Binary, out, &settings);
        const CSafeArrayLock<char> lock(array);
        const std::span bytes = lock.Elements();
        return NewBinaryWrapperValue(*this, {bytes.data(), bytes.size()}, ContentsType::Binary, out,
                                     &settings);
    }
    if (source.vt != (VT_ARRAY | VT_VARIANT))
        return false;

    // Built apart from `out` and moved there at the end, so that an exception halfway leaves `out`
    // untouched.
    CValueHolder list = NewValue();
    if (dimensions == 0) {
        CListRef::NewList(*this, list);
    } else {
        const CSafeArrayLock<VARIANT> lock(array);
        const VARIANT* next = lock.Elements().data();
        SafeArrayToNestedLists({array->rgsabound, dimensions}, next, list, depth, lostElement);
    }
    out.Take(std::move(list));
    return true;
}

// A SAFEARRAY keeps its bounds with the last dimension first, and its elements with the first
// dimension varying fastest. With the last dimension outermost, the elements come up in order.
void CSmartWrapper::SafeArrayToNestedLists(std::span<const SAFEARRAYBOUND> bounds,
                                           const VARIANT*& next, CValueHolder& out, int depth,
                                           bool& lostElement) const {
    if (depth > DeepestNesting)
        RaiseErrorById(IDS_CANNOT_CONVERT_TO_LINGO);
    const CListRef list = CListRef::NewList(*this, out);
    CValueHolder item = NewValue();
    // With 2 elements in the first dimension and 3 in the last, the bounds read 3, 2: the outer
    // list has 3 items of 2 elements each. The second item's first element is the one at first
    // index 1, last index 2, counted from 1. A bound of 0 gives an empty list.
    for (ULONG i = 0; i < bounds.front().cElements; ++i) {
        // ToLingo writes nothing for a failure or for VT_EMPTY, so without this the element before
        // would appear again.
        item.SetVoid();
        // `next` is one pointer shared by all levels, and only the innermost moves it. Each inner
        // list therefore goes on where the one before stopped.
        if (bounds.size() > 1)
            SafeArrayToNestedLists(bounds.subspan(1), next, item, depth + 1, lostElement);
        else if (!ToLingo(*next++, item, depth + 1, lostElement))
            lostElement = true;
        list.Append(item);
    }
}

bool CSmartWrapper::TextToLingo(BSTR text, CValueHolder& out) const {
    if (settings.unicodeAsBinaryMode) {
        // The length comes in bytes from the BSTR itself, so embedded null characters are kept and
        // a null BSTR gives no bytes.
        const std::string_view bytes(reinterpret_cast<char*>(text), SysStringByteLen(text));
        return NewBinaryWrapperValue(*this, bytes, ContentsType::UnicodeString, out, &settings);
    }
    out.SetTextRaw(*hostHandles, FromWide(ViewOf(text), LingoCodePage(settings.codePage)));
    return true;
}

bool CSmartWrapper::UnknownToLingo(IUnknown& object, CValueHolder& out) const {
    // Asked first, because an enumerator may offer IDispatch as well and would otherwise end up as
    // an automation wrapper. The typed wrapper is left for objects that offer neither.
    if (ComPtr<IEnumVARIANT> enumerator; enumerator.QueryIfOffered(object))
        return NewEnumWrapperValue(*this, enumerator.Get(), out, &settings);
    if (ComPtr<IDispatch> dispatch; SUCCEEDED(dispatch.Query(object)))
        return NewAutomationWrapperValue(*this, dispatch.Get(), out, &settings);
    return NewTypedObjectWrapperValue(*this, nullptr, &object, out, &settings);
}

// With `jsMode` on, both names give the same cleared value, so a script cannot tell #Null from
// #Nothing there.
void CSmartWrapper::NullToLingo(SymbolId name, CValueHolder& out) const {
    if (session->jsMode)
        out.Clear();
    else
        out.SetSymbol(session->GetSymbol(name));
}
