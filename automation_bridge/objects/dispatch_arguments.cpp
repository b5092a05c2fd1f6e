#include "automation_bridge/objects/dispatch_arguments.h"

#include <algorithm>
#include <optional>

#include "automation_bridge/lingo/list_ref.h"

namespace {

// The numbers, dates, texts and truth values that OLE changes into one another.
bool IsChangeable(VARTYPE type) {
    return (type >= VT_I2 && type <= VT_BSTR) || type == VT_BOOL ||
           (type >= VT_I1 && type <= VT_UINT);
}

// Makes the value fit a parameter that points to `declared`, and returns the type to refer to.
// Nothing when no reference would do, so that the server sees the value itself.
std::optional<VARTYPE> FitToPointer(CVariant& value, VARTYPE declared) {
    if (declared == VT_VARIANT || declared == value.vt)
        return declared;
    if (IsChangeable(declared) && IsChangeable(value.vt)) {
        ThrowIfFailed(value.ChangeType(declared));
        return declared;
    }

    // A variable that is still void is room for a result.
    const bool wantsObject = declared == VT_DISPATCH || declared == VT_UNKNOWN;
    if (IsMissingArg(value) && (IsChangeable(declared) || wantsObject)) {
        value = CVariant::OfType(declared);
        return declared;
    }
    if (wantsObject && value.IsObject() && SUCCEEDED(value.ChangeType(declared)))
        return declared;

    // Pointers to an interface pointer, an array and an enumeration.
    if ((declared == VT_PTR && value.IsObject()) ||
        (declared == VT_SAFEARRAY && (value.vt & VT_ARRAY)) ||
        (declared == VT_USERDEFINED && value.vt == VT_I4))
        return value.vt;
    return std::nullopt;
}

CVariant ReferenceTo(CVariant& referent, VARTYPE type) {
    CVariant reference = CVariant::OfType(type | VT_BYREF);
    reference.byref = type == VT_VARIANT ? static_cast<void*>(&referent) : &referent.llVal;
    return reference;
}

}  // namespace

CDispatchArguments::CDispatchArguments(CSmartWrapper& wrapper, const CMemberEntry& member,
                                       const CArguments& args)
    : wrapper(wrapper),
      member(member),
      args(args),
      counts(Count(wrapper, args)),
      sources(counts.Total()),
      dispatchArgs(counts.Total()),
      namedIds(counts.named) {
    if (counts.positional < args.Count() && member.paramNames.IsEmpty())
        RaiseErrorById(IDS_CANNOT_CONVERT_TO_COM);
    LocateSources();
    for (std::int32_t slot = 0; slot < counts.named; ++slot)
        ConvertNamed(slot);
    for (std::int32_t slot = counts.named; slot < counts.Total(); ++slot)
        LingoArgsToVariants(args[sources[slot].argument], slot, sources[slot].argument);
}

CDispatchArguments::Counts CDispatchArguments::Count(const CSmartWrapper& wrapper,
                                                     const CArguments& args) {
    Counts counts{args.Count(), 0};
    while (counts.positional > 0 && args[counts.positional - 1].Is(HostValuePropList))
        counts.named += CListRef(wrapper, args[--counts.positional].Get()).Count();
    return counts;
}

// Before any conversion, since that may run Lingo code which changes the lists.
void CDispatchArguments::LocateSources() {
    Source* source = sources.begin();
    for (std::int32_t argument = args.Count() - 1; argument >= 0; --argument) {
        const bool isNamed = argument >= counts.positional;
        for (std::int32_t entry = isNamed ? CListRef(wrapper, args[argument].Get()).Count() : 1;
             entry > 0; --entry, ++source) {
            source->argument = argument;
            source->entry = entry;
        }
    }
}

void CDispatchArguments::ConvertNamed(std::int32_t slot) {
    const Source& source = sources[slot];
    const CListRef list(wrapper, args[source.argument].Get());
    const auto name =
        std::ranges::find(member.paramNames, list.KeyAt(source.entry).Ref().ToSymbol());
    if (name == member.paramNames.end())
        throw HostFailure{HostErrBadValue};
    namedIds[slot] = name - member.paramNames.begin();
    LingoArgsToVariants(list.GetAt(source.entry).Ref(), slot, namedIds[slot]);
}

// Only a named argument or an object's #Value has somewhere to take a result.
void CDispatchArguments::LingoArgsToVariants(const CValueRef& value, std::int32_t slot,
                                             std::int32_t parameter) {
    CVariant& argument = dispatchArgs[slot];
    bool viaValue = false;
    if (!wrapper.LingoToVariant(value, argument, &viaValue))
        RaiseErrorById(IDS_CANNOT_CONVERT_TO_COM);

    const bool takesResult = slot < counts.named || viaValue;
    if (!takesResult || parameter >= member.paramTypes.GetSize() ||
        !(member.paramTypes[parameter] & VT_BYREF))
        return;
    if (const auto type = FitToPointer(argument, member.paramTypes[parameter] & ~VT_BYREF)) {
        CVariant& referent = sources[slot].referent;
        referent = std::move(argument);
        argument = ReferenceTo(referent, *type);
    }
}

DISPPARAMS CDispatchArguments::Parameters() {
    return {counts.Total() > 0 ? dispatchArgs.begin() : nullptr,
            counts.named > 0 ? namedIds.begin() : nullptr, static_cast<UINT>(counts.Total()),
            static_cast<UINT>(counts.named)};
}

void CDispatchArguments::WriteBack() {
    for (std::int32_t slot = 0; slot < counts.Total(); ++slot) {
        // A void that the server left alone stays void, and does not become the marker's number.
        if (!(dispatchArgs[slot].vt & VT_BYREF) || IsMissingArg(sources[slot].referent))
            continue;
        if (slot < counts.named)
            WriteBackNamed(slot);
        else
            wrapper.WriteBackByRef(dispatchArgs[slot], args[sources[slot].argument]);
    }
}

void CDispatchArguments::WriteBackNamed(std::int32_t slot) {
    const Source& source = sources[slot];
    const CListRef list(wrapper, args[source.argument].Get());
    if (wrapper.WriteBackByRef(dispatchArgs[slot], list.GetAt(source.entry).Ref()))
        return;
    CValueHolder result = wrapper.NewValue();
    if (wrapper.ConvertResult(dispatchArgs[slot], result))
        list.SetAt(source.entry, result);
}

void CDispatchArguments::Clear() {
    for (std::int32_t slot = 0; slot < counts.Total(); ++slot) {
        dispatchArgs[slot].Clear();
        sources[slot].referent.Clear();
    }
}
