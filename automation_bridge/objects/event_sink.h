#pragma once

#include <windows.h>

#include <oaidl.h>
#include <objidl.h>

#include <memory>

#include "automation_bridge/base/sorted_map.h"
#include "automation_bridge/objects/event_map.h"
#include "automation_bridge/objects/event_vtable.h"
#include "automation_bridge/wrapper/smart_wrapper.h"
#include "host/interface_object.h"

// What an event source calls. It lives until the last reference and the last strong connection are
// gone, which may be long after its owner.
class CEventSink final : public IDispatch, public IExternalConnection {
public:
    // Both stay the owner's, and the handler is read afresh at every event.
    CEventSink(const CSmartWrapper& owner, const CValueHolder& eventsHandler)
        : owner(&owner), eventsHandler(eventsHandler) {}

    // Becomes a sink for this source interface, as the attributes that the connection read of it
    // say, to be given to that connection point. One that a source may call through its vtable is
    // answered with a vtable of its own; it is refused when none can be made for it, as one is
    // whose calls cannot be known for sure.
    void Describe(const IID& sourceIid, ITypeInfo& source, const TYPEATTR& attributes,
                  IUnknown& point);
    // From now on every event is answered without a look at the owner.
    void Detach() { owner = nullptr; }
    // For the owner's end, after its last Unadvise: COM is told to let go of the sink as soon as no
    // source in another apartment or process holds a strong connection to it, now or when the last
    // one is released. COM would otherwise keep the stub, and so the sink, until it ends; and a
    // stub cut off while a source still holds it never releases the connection that it counted.
    void Disconnect();

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override;
    ULONG __stdcall AddRef() override;
    ULONG __stdcall Release() override;

    DWORD __stdcall AddConnection(DWORD flags, DWORD) override;
    DWORD __stdcall ReleaseConnection(DWORD flags, DWORD, BOOL) override;

    HRESULT __stdcall GetTypeInfoCount(UINT* count) override;
    HRESULT __stdcall GetTypeInfo(UINT, LCID, ITypeInfo** type) override;
    HRESULT __stdcall GetIDsOfNames(REFIID interfaceId, LPOLESTR* names, UINT count, LCID,
                                    DISPID* dispids) override;
    HRESULT __stdcall Invoke(DISPID dispid, REFIID interfaceId, LCID, WORD flags,
                             DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*, UINT*) override;

private:
    ~CEventSink() = default;

    void DeleteIfUnused();
    void Deliver(DISPID dispid, const DISPPARAMS& parameters);
    // The table of that interface, made afresh from the description, its events added to `events`
    // as they are read for it. None when it cannot be made, or an event's name cannot be had. The
    // first one made for the interface is given again while the description makes the same calls,
    // and none once it makes others, or where the interface was served through Invoke.
    CEventVtable* VtableFor(const IID& sourceIid, const CSourceDescription& source,
                            CEventMap& events);
    // Whether that interface may be served with the sink itself: false where it was served with a
    // table, which a source may keep and call. Once true, the interface is served so for good.
    bool MayServeThroughInvoke(const IID& sourceIid);

    LibraryInUse libraryInUse;
    const CSmartWrapper* owner;
    const CValueHolder& eventsHandler;
    IID eventIid{};
    // eventIid is answered with the sink itself for a pure dispatch interface, else with the
    // vtable made for it, and refused when none could be made.
    bool isCalledThroughInvoke = false;
    CEventVtable* eventVtable = nullptr;
    // What each interface was served with, kept since a source that was given it may keep it too:
    // its one table, or none where it was served with the sink itself. Either would be called
    // wrongly as the other: the sink's slots after Invoke are its connection counts.
    CSortedMap<IID, std::unique_ptr<CEventVtable>, GuidLess> served;
    ComPtr<ITypeInfo> typeInfo;
    ComPtr<CEventMap> eventMap;
    LONG refCount = 1;
    LONG connectionCount = 0;
    // The owner has gone: COM lets go of the sink with the last strong connection.
    bool isDisconnecting = false;
};
