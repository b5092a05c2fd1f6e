#include "automation_bridge/objects/event_delivery.h"

#include <algorithm>
#include <vector>

#include "automation_bridge/lingo/list_ref.h"

namespace {

// COM passes the arguments last first.
UINT SlotOf(const DISPPARAMS& parameters, UINT position) {
    return parameters.cArgs - 1 - position;
}

CValueHolder KeyOf(const CSmartWrapper& wrapper, const CEventMap::Event& event,
                   const DISPPARAMS& parameters, UINT position) {
    const UINT slot = SlotOf(parameters, position);
    const UINT parameter =
        slot < parameters.cNamedArgs ? parameters.rgdispidNamedArgs[slot] : position;
    CValueHolder key = wrapper.NewValue();
    if (parameter < static_cast<UINT>(event.paramNames.GetSize()))
        key.SetSymbol(event.paramNames[parameter]);
    else
        key.SetSymbolByName(Format("Arg%u", position + 1).c_str());
    return key;
}

// The bytes that a reference to this type points to; 0 for a type that is not written back.
std::size_t SizeOfReferent(VARTYPE type) {
    switch (type) {
    case VT_I1:
    case VT_UI1:
        return sizeof(BYTE);
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return sizeof(SHORT);
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT:
        return sizeof(LONG);
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
        return sizeof(LONGLONG);
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return sizeof(void*);
    default:
        return 0;
    }
}

// The new value and the old change places, so the old is freed as any other value is.
void StoreThrough(const VARIANT& reference, CVariant value) {
    const VARTYPE type = reference.vt & ~VT_BYREF;
    if (type == VT_VARIANT)
        return std::swap<VARIANT>(*reference.pvarVal, value);
    if (FAILED(value.ChangeType(type)))
        return;
    if (type == VT_DECIMAL) {
        *reference.pdecVal = value.decVal;
        return;
    }
    auto* referent = static_cast<char*>(reference.byref);
    std::swap_ranges(referent, referent + SizeOfReferent(type),
                     reinterpret_cast<char*>(&value.llVal));
}

// The caller's arrays of arguments and of their names, copied under a guard of their own before
// the delivery holds anything, so that a fault in reading them is raised with nothing of ours to
// let go of. What an argument refers to is read and written under each conversion's own guard.
// The room is made first, since a fault inside the guard would skip the frees of a copy that
// allocates.
class CCopiedArguments {
public:
    explicit CCopiedArguments(const DISPPARAMS& given)
        : values(given.cArgs), named(std::min(given.cNamedArgs, given.cArgs)) {
        // An array that is not there is refused as a fault in reading it would be, before any read
        // of it: a read through a null pointer is no fault that the guard may be left to catch.
        if ((!given.rgvarg && !values.empty()) || (!given.rgdispidNamedArgs && !named.empty()))
            throw CSEException(EXCEPTION_ACCESS_VIOLATION, nullptr);
        SeTranslatorGuard([&] {
            std::copy_n(given.rgvarg, values.size(), values.begin());
            std::copy_n(given.rgdispidNamedArgs, named.size(), named.begin());
        });
    }

    DISPPARAMS Parameters() {
        return {values.data(), named.data(), static_cast<UINT>(values.size()),
                static_cast<UINT>(named.size())};
    }

private:
    std::vector<VARIANT> values;
    std::vector<DISPID> named;
};

// Neither void nor null converts back into what it came from, so a by-reference argument that
// arrives as one of them is written back only when a handler has made it something else.
enum class Content { Something, Void, Null };

Content ContentOf(const CValueHolder& value) {
    if (value.Get() == AllZeroValue)
        return Content::Null;
    return value.Ref().Is(HostValueVoid) ? Content::Void : Content::Something;
}

}  // namespace

void DeliverEvent(const CSmartWrapper& wrapper, const HostValue& handler,
                  const CEventMap::Event& event, const DISPPARAMS& given) {
    CCopiedArguments copied(given);
    const DISPPARAMS parameters = copied.Parameters();
    CValueHolder listValue = wrapper.NewValue();
    const CListRef list = CListRef::NewPropList(wrapper, listValue);
    std::vector<Content> arrivedAs;
    for (UINT position = 0; position < parameters.cArgs; ++position) {
        CValueHolder argument = wrapper.NewValue();
        IgnoringErrors([&] {
            wrapper.VariantToLingo(parameters.rgvarg[SlotOf(parameters, position)], argument);
        });
        arrivedAs.push_back(ContentOf(argument));
        list.AddPropRaw(KeyOf(wrapper, event, parameters, position), argument);
    }

    CValueHolder eventName = wrapper.NewValue();
    eventName.SetSymbol(event.handler);
    wrapper.InvokeHandler(event.handler, {handler, listValue.Get()});
    wrapper.InvokeHandler(wrapper.session->GetSymbol(Sym_IncomingEvent),
                          {handler, eventName.Get(), listValue.Get()});

    // Positions mean nothing in a list to which a handler has added, or from which it has taken.
    if (static_cast<UINT>(list.Count()) != parameters.cArgs)
        return;
    for (UINT position = 0; position < parameters.cArgs; ++position) {
        const VARIANT& reference = parameters.rgvarg[SlotOf(parameters, position)];
        if (!(reference.vt & VT_BYREF) || !reference.byref)
            continue;
        IgnoringErrors([&] {
            const CValueHolder item = list.GetAt(position + 1);
            const Content content = ContentOf(item);
            if (content != Content::Something && content == arrivedAs[position])
                return;
            if (CVariant value; wrapper.LingoToVariant(item.Ref(), value))
                StoreThrough(reference, std::move(value));
        });
    }
}
