/*
 * Has the host create a value object of a given kind, fills it by setting its properties and turns
 * it into a Lingo value. The exported functions each choose a kind and a payload and chain the
 * steps of one local builder. The builder's object pointer doubles as its success flag: a failed
 * step resets it, later steps pass over it, and the last one returns false without touching the
 * caller's holder. The kind has to go in first, then the payload, since the wrapper must know what
 * the payload pointer means.
 */
#include "automation_bridge/wrapper/wrapper_factory.h"

#include <tuple>

#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/session/com_session.h"
#include "automation_bridge/wrapper/payload_gate.h"

namespace {

// A wrapper on its way to becoming a value. After a step has failed, the others do nothing.
class NewWrapperValue {
public:
    // The kind is not looked up through the session as other properties are: its number is itself
    // passed as the symbol, -103 for a Binary wrapper.
    NewWrapperValue(const CXtraServices& services, WrapperKind kind)
        : services(services), session(CComSession::GetSession(&services)) {
        // An instance without a wrapper takes its first property for the kind to make.
        if (services.hostCallback.CreateHostObject(&ValueClassId, RECEIVE_INTERFACE(object)) !=
                S_OK ||
            object->SetProp(static_cast<HostSymbol>(kind), 0, nullptr, nullptr) != S_OK)
            object.Reset();
    }

    explicit operator bool() const { return static_cast<bool>(object); }

    // The pointer travels as a 32-bit integer, which holds it whole because the size asserted for
    // BinaryPayload leaves four bytes for a pointer.
    NewWrapperValue& Attach(const void* payload) {
        return Set(Sym_DataAsPointer, reinterpret_cast<std::intptr_t>(payload));
    }

    NewWrapperValue& Inherit(const SessionSettings* settings) {
        if (!settings)
            return *this;
        return Set(Sym_DebugMode, settings->debugMode)
            .Set(Sym_CodePage, settings->codePage)
            .Set(Sym_UnicodeAsBinaryMode, settings->unicodeAsBinaryMode);
    }

    NewWrapperValue& Set(SymbolId property, std::int32_t number) {
        return SetMade(property,
                       [&](HostValue* made) { return Values().MakeInteger(number, made); });
    }

    // The converted text is a temporary that lives until the return expression ends, so its
    // characters are still there when the host reads them.
    NewWrapperValue& SetText(SymbolId property, const char* text) {
        return SetMade(property, [&](HostValue* made) {
            return Values().MakeText(ToLingoText(text).c_str(), made);
        });
    }

    // For a payload without which the wrapper would pass for an empty one.
    NewWrapperValue& UnlessFailed() {
        CValueHolder failed = services.NewValue();
        if (object) {
            // Setting a payload can succeed although the wrapper could not take it in, so the
            // wrapper is asked for its own verdict. Any number but 0 drops the object, and the
            // chain then ends in false.
            object->GetProp(nullptr, session->GetSymbol(Sym_Failed), 0, nullptr, failed.Receive());
            if (failed.Ref().ToInteger() != 0)
                object.Reset();
        }
        return *this;
    }

    // Uses the second version of the host's interface only if the host offers it and the object
    // answers to it, else the first.
    bool MakeValue(CValueHolder& out) const {
        return object && out.TryMake([&](HostValue* made) {
            InterfacePtr<IXtraValueObject2> object2;
            if (services.hostObjectValues2 && object2.QueryFrom(*object) == S_OK)
                return services.hostObjectValues2->XtraObjectToValue(object2.Get(), made);
            return services.hostObjectValues->XtraObjectToValue(object.Get(), made);
        }) == S_OK;
    }

private:
    IHostValues& Values() const { return *services.hostValues; }

    // Either failure, in making the value or in setting it, drops the object. The maker runs
    // before this returns, so it may refer to the caller's locals.
    template <class Maker>
    NewWrapperValue& SetMade(SymbolId property, Maker maker) {
        CValueHolder value = services.NewValue();
        if (object &&
            (value.TryMake(maker) != S_OK ||
             object->SetProp(session->GetSymbol(property), 0, nullptr, value.Address()) != S_OK))
            object.Reset();
        return *this;
    }

    // Members are initialised in this order, so the gate exists before the constructor's body asks
    // the host for the object, and the object goes before the gate does.
    const CXtraServices& services;
    ComPtr<CComSession> session;
    const CPayloadGate gate;  // open from before the wrapper is made until it is filled
    ComPtr<IXtraValueObject> object;
};

// The payload loses its type here, so the kind has to match it. It may be null, as for System and
// Image, which sets the property to 0.
bool NewPlainValue(const CXtraServices& services, WrapperKind kind, const void* payload,
                   CValueHolder& out, const SessionSettings* settings) {
    return NewWrapperValue(services, kind).Attach(payload).Inherit(settings).MakeValue(out);
}

}  // namespace

bool NewAutomationWrapperValue(const CXtraServices& services, IDispatch* object, CValueHolder& out,
                               const SessionSettings* settings) {
    return NewPlainValue(services, WrapperKind::Automation, object, out, settings);
}

bool NewEnumWrapperValue(const CXtraServices& services, IEnumVARIANT* enumerator, CValueHolder& out,
                         const SessionSettings* settings) {
    return NewPlainValue(services, WrapperKind::Enumerator, enumerator, out, settings);
}

bool NewDateWrapperValue(const CXtraServices& services, DATE date, CValueHolder& out,
                         const SessionSettings* settings) {
    // The address is that of this function's parameter, so the wrapper has to copy the date while
    // the property is being set.
    return NewPlainValue(services, WrapperKind::DateTime, &date, out, settings);
}

bool NewBinaryWrapperValue(const CXtraServices& services, std::string_view bytes,
                           ContentsType contentsType, CValueHolder& out,
                           const SessionSettings* settings) {
    // The payload counts in 32 bits: 2,147,483,647 bytes still pass, and one more returns false
    // before the host is asked for anything.
    if (bytes.size() > INT32_MAX)
        return false;
    const BinaryPayload payload{static_cast<std::int32_t>(bytes.size()), bytes.data()};
    NewWrapperValue wrapper(services, WrapperKind::Binary);
    wrapper.Attach(&payload).UnlessFailed().Inherit(settings);
    if (contentsType != ContentsType::Binary)
        wrapper.Set(Sym_ContentsType, static_cast<std::int32_t>(contentsType));
    return wrapper.MakeValue(out);
}

bool NewRegistryWrapperValue(const CXtraServices& services, OwnedRegistryKey key, const char* name,
                             CValueHolder& out, const SessionSettings* settings) {
    // Until Attach succeeds the key stays with `key`, which closes it on return. After that
    // Release gives it up, or it would be closed twice.
    NewWrapperValue wrapper(services, WrapperKind::RegistryKey);
    // From here on the wrapper closes the key.
    if (wrapper.Attach(key.Get()))
        std::ignore = key.Release();
    wrapper.Inherit(settings);
    if (name)
        wrapper.SetText(Sym_Name, name).UnlessFailed();
    return wrapper.MakeValue(out);
}

bool NewSystemWrapperValue(const CXtraServices& services, CValueHolder& out) {
    return NewPlainValue(services, WrapperKind::System, nullptr, out, nullptr);
}

bool NewImageWrapperValue(const CXtraServices& services, CValueHolder& out) {
    return NewPlainValue(services, WrapperKind::Image, nullptr, out, nullptr);
}

bool NewTypeLibWrapperValue(const CXtraServices& services, ITypeLib* library, CValueHolder& out,
                            const SessionSettings* settings) {
    return NewPlainValue(services, WrapperKind::TypeLib, library, out, settings);
}

// Both pointers go through the same property, so the wrapper can tell them apart by their order
// alone: the type first, then the object.
bool NewTypedObjectWrapperValue(const CXtraServices& services, ITypeInfo* type, IUnknown* object,
                                CValueHolder& out, const SessionSettings* settings) {
    return NewWrapperValue(services, WrapperKind::TypedObject)
        .Attach(type)
        .Attach(object)
        .Inherit(settings)
        .MakeValue(out);
}
