// Lingo values on their way to COM.

#include "automation_bridge/base/safe_array.h"
#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/lingo/list_ref.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

namespace {

// OLE counts days from 30 December 1899, which makes 1 January 1970 day 25569.
constexpr DATE StartOf1970 = 25569.0;
constexpr double SecondsPerDay = 86400;
// What a version-7 host counts to a day.
constexpr double Version7SecondsPerDay = 86401;

// When the session knows no constant of that name, `dest` stays as it was and the answer is false.
bool CopyConstant(const CComSession& session, HostSymbol name, CVariant& dest) {
    const CVariant* constant = session.FindNamedConstant(name);
    if (constant)
        dest = CVariant::CopyOf(*constant);
    return constant != nullptr;
}

}  // namespace

// `dest` is cleared before anything else, so after a false answer it is empty and holds nothing of
// its former content.
bool CSmartWrapper::LingoToVariant(const CValueRef& value, CVariant& dest, bool* viaValue) const {
    if (viaValue)
        *viaValue = false;
    dest.Clear();
    return ToVariant(value, dest, viaValue, 0);
}

bool CSmartWrapper::ToVariant(const CValueRef& value, CVariant& dest, bool* viaValue,
                              int depth) const {
    // List items and #Value objects both add to the depth, so an object whose #Value leads back to
    // itself ends here too.
    if (depth > DeepestNesting)
        RaiseErrorById(IDS_CANNOT_CONVERT_TO_COM);
    if (value.Get() == AllZeroValue)
        return CopyConstant(*session, session->GetSymbol(Sym_Nothing), dest);

    switch (value.KindOf()) {
    case HostValueVoid:
        dest = CVariant::Adopt(MissingArgVariant);
        return true;
    case HostValueInteger:
        dest = CVariant(value.ToInteger());
        return true;
    case HostValueFloat:
        dest = CVariant(value.ToFloat());
        return true;
    case HostValueSymbol:
        // A symbol converts only if it names a constant. Any other symbol gives false, not its
        // name as text.
        return CopyConstant(*session, value.ToSymbol(), dest);
    case HostValueString:
        dest = CVariant(CBString(CRawText(value).View(), LingoCodePage(settings.codePage)));
        return true;
    case HostValueDate:
        dest = CVariant::OfDate(LingoDateToOleDate(value));
        return true;
    case HostValueList:
        dest = ListToVariant(value, depth);
        return true;
    case HostValueObject:
        break;
    default:
        return false;
    }

    // A wrapper hands over its content directly. Only an object without such content is asked for
    // its #Value.
    if (std::optional content = VariantOfWrapper(value)) {
        dest = std::move(*content);
        return true;
    }
    CValueHolder inner = NewValue();
    if (!ReadValueProperty(value, inner))
        return false;
    if (viaValue)
        *viaValue = true;
    // The inner call gets no `viaValue`, since the flag already tells of the outermost object. It
    // stays true even if the inner value cannot be converted.
    return ToVariant(inner.Ref(), dest, nullptr, depth + 1);
}

// One item without a rule fails the whole list by raising. The other direction differs: there the
// element becomes void and the rest is kept.
CVariant CSmartWrapper::ListToVariant(const CValueRef& list, int depth) const {
    const CListRef items(*this, list.Get());
    // Declared before the lock, so that the lock is gone first when an item raises. A SAFEARRAY
    // cannot be destroyed while it is locked.
    CVariant array = MakeVector<VARIANT>(VT_VARIANT, items.Count());
    if (!array.parray)
        ThrowOutOfMemory();

    // Each item is moved into its place. SafeArrayPutElement would copy it, at every level anew.
    const CSafeArrayLock<VARIANT> lock(array.parray);
    // Lingo lists count from 1, hence the increment before each read.
    std::int32_t position = 0;
    for (VARIANT& element : lock.Elements()) {
        CVariant converted;
        if (!ToVariant(items.GetAt(++position).Ref(), converted, nullptr, depth + 1))
            RaiseErrorById(IDS_CANNOT_CONVERT_TO_COM);
        element = converted.Detach();
    }
    return array;
}

bool CSmartWrapper::ReadValueProperty(const CValueRef& object, CValueHolder& value) const {
    CValueHolder key = NewValue();
    key.SetSymbol(session->GetSymbol(Sym_Value));
    return value.TryMake([&](HostValue* got) {
        return hostLists->PropGet(object.Address(), key.Address(), got);
    }) == S_OK;
}

DATE CSmartWrapper::LingoDateToOleDate(const CValueRef& date) const {
    std::int64_t seconds = 0;
    ThrowIfFailed(hostDates->DateToSeconds(date.Address(), &seconds));
    // For 129600 seconds and 86400 to a day this gives 1.5 days, and so the OLE date 25570.5, noon
    // on 2 January 1970. The divisor is a double, so the time of day is kept.
    const double days = seconds / (session->hostIsVersion7 ? Version7SecondsPerDay : SecondsPerDay);
    // The change of type refuses a date that OLE cannot hold.
    return CVariant::ConvertedFrom(CVariant(days + StartOf1970), VT_DATE).date;
}

// Conversion alone is not enough: an object whose #Value is a number converts, but still ends in
// HostErrBadValue.
ComPtr<IUnknown> CSmartWrapper::ExpectComObject(const CValueRef& value) const {
    CVariant converted;
    if (!value.Is(HostValueObject) || !LingoToVariant(value, converted) || !converted.IsObject())
        throw HostFailure{HostErrBadValue};
    return ComPtr<IUnknown>(converted.punkVal);
}
