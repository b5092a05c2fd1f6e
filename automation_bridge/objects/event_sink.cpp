#include "automation_bridge/objects/event_sink.h"

#include "automation_bridge/objects/event_delivery.h"
#include "automation_bridge/session/type_description.h"

void CEventSink::Describe(const IID& sourceIid, ITypeInfo& source, const TYPEATTR& attributes,
                          IUnknown& point) {
    // Until the source is known for sure, nothing of its description is served.
    eventIid = sourceIid;
    typeInfo = ComPtr<ITypeInfo>(&source);
    eventMap = MakeCounted<CEventMap>();
    isCalledThroughInvoke = false;
    eventVtable = nullptr;

    // The events are those of the description that the calls come by, as the one read of it that
    // the kind and the table come from gives them.
    const CSourceDescription description(source, attributes, sourceIid, point);
    switch (description.HowCallsCome()) {
    case CSourceDescription::Calls::ThroughInvoke: {
        if (!MayServeThroughInvoke(sourceIid))
            break;
        const CTypeRead& calledBy = description.CalledBy();
        eventMap =
            MakeCounted<CEventMap>(*owner->hostValues, calledBy.Type(), calledBy.Attributes());
        isCalledThroughInvoke = true;
        break;
    }
    case CSourceDescription::Calls::ThroughVtable: {
        const ComPtr<CEventMap> events = MakeCounted<CEventMap>();
        eventVtable = VtableFor(sourceIid, description, *events);
        if (eventVtable)
            eventMap = events;
        break;
    }
    case CSourceDescription::Calls::Unknown:
        break;
    }
}

CEventVtable* CEventSink::VtableFor(const IID& sourceIid, const CSourceDescription& source,
                                    CEventMap& events) {
    // A method whose event has no name would be answered, and heard by no handler.
    IHostValues& values = *owner->hostValues;
    auto vtable = CEventVtable::Make(*this, source, [&](ITypeInfo& type, const FUNCDESC& method) {
        return events.Add(values, type, method);
    });
    if (!vtable)
        return nullptr;
    // A source that was given the first table, or the sink itself, may keep it, and call it with
    // what it describes now.
    if (const auto* given = served.Find(sourceIid))
        return *given && (*given)->MakesSameCalls(*vtable) ? given->get() : nullptr;
    CEventVtable* const made = vtable.get();
    served.Insert(sourceIid, std::move(vtable));
    return made;
}

bool CEventSink::MayServeThroughInvoke(const IID& sourceIid) {
    if (const auto* given = served.Find(sourceIid))
        return !*given;
    served.Insert(sourceIid, nullptr);
    return true;
}

HRESULT CEventSink::QueryInterface(REFIID interfaceId, void** object) {
    const bool isEventInterface = interfaceId == eventIid;
    if (interfaceId == IID_IUnknown || interfaceId == IID_IDispatch ||
        (isEventInterface && isCalledThroughInvoke)) {
        *object = static_cast<IDispatch*>(this);
    } else if (isEventInterface && eventVtable) {
        *object = eventVtable->Interface();
    } else if (interfaceId == IID_IExternalConnection) {
        *object = static_cast<IExternalConnection*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CEventSink::AddRef() {
    return InterlockedIncrement(&refCount);
}

ULONG CEventSink::Release() {
    const LONG remaining = InterlockedDecrement(&refCount);
    DeleteIfUnused();
    return remaining;
}

DWORD CEventSink::AddConnection(DWORD flags, DWORD) {
    return flags & EXTCONN_STRONG ? InterlockedIncrement(&connectionCount) : 0;
}

DWORD CEventSink::ReleaseConnection(DWORD flags, DWORD, BOOL) {
    const bool isStrong = flags & EXTCONN_STRONG;
    const LONG remaining = isStrong ? InterlockedDecrement(&connectionCount) : 0;
    if (isStrong && remaining == 0 && isDisconnecting) {
        // The stubs' references go with them, and this call still needs the sink.
        InterlockedIncrement(&refCount);
        CoDisconnectObject(static_cast<IDispatch*>(this), 0);
        InterlockedDecrement(&refCount);
    }
    DeleteIfUnused();
    return remaining;
}

void CEventSink::Disconnect() {
    isDisconnecting = true;
    if (connectionCount == 0)
        CoDisconnectObject(static_cast<IDispatch*>(this), 0);
}

void CEventSink::DeleteIfUnused() {
    if (refCount == 0 && connectionCount == 0)
        delete this;
}

HRESULT CEventSink::GetTypeInfoCount(UINT* count) {
    *count = typeInfo ? 1 : 0;
    return S_OK;
}

HRESULT CEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** type) {
    *type = ComPtr(typeInfo).Detach();
    return S_OK;
}

HRESULT CEventSink::GetIDsOfNames(REFIID interfaceId, LPOLESTR* names, UINT count, LCID,
                                  DISPID* dispids) {
    if (interfaceId != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    return typeInfo ? typeInfo->GetIDsOfNames(names, count, dispids) : E_NOTIMPL;
}

HRESULT CEventSink::Invoke(DISPID dispid, REFIID interfaceId, LCID, WORD flags,
                           DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*, UINT*) {
    if (interfaceId != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (owner)
        IgnoringErrors([&] { Deliver(dispid, parameters ? *parameters : DISPPARAMS{}); });
    if (result)
        *result = CVariant::OfType(VT_ERROR).Detach();
    return S_OK;
}

void CEventSink::Deliver(DISPID dispid, const DISPPARAMS& parameters) {
    // A handler may drop the wrapper, set another handler or connect to another interface. All
    // that this event needs is therefore held until it ends.
    const ComPtr<CEventSink> keepSink(this);
    const InterfacePtr keepOwner = owner->KeepAlive();
    const ComPtr<CEventMap> map = eventMap;
    CValueHolder handler = owner->NewValue();
    handler.Share(eventsHandler.Get());

    // With no object to receive it, Lingo would run any function that has the event's name.
    const CEventMap::Event* event = map->FindEvent(dispid);
    if (event && handler.Get() != AllZeroValue)
        DeliverEvent(*owner, handler.Get(), *event, parameters);
}
