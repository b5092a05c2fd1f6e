#include "automation_bridge/objects/event_connection.h"

#include <objbase.h>

#include "automation_bridge/session/type_description.h"

namespace {

ComPtr<IConnectionPointContainer> ContainerOf(const ComPtr<IDispatch>& object) {
    ComPtr<IConnectionPointContainer> container;
    ThrowIfFailed(container.Query(*object), "Failed to get IConnectionPointContainer");
    return container;
}

ComPtr<ITypeLib> RequireLibrary(const ComPtr<IDispatch>& object) {
    UINT count = 0;
    const HRESULT counted = CallServer(object, &IDispatch::GetTypeInfoCount, &count);
    ThrowIfFailed(counted, "Failed to get GetTypeInfoCount");
    if (count == 0)
        throw CError(counted, "Failed. No TypeInfo available");

    ComPtr<ITypeInfo> type;
    ThrowIfFailed(
        CallServer(object, &IDispatch::GetTypeInfo, 0, LOCALE_SYSTEM_DEFAULT, type.Receive()),
        "Failed to get GetTypeInfo");
    ComPtr<ITypeLib> library;
    UINT index = 0;
    ThrowIfFailed(CallServer(type, &ITypeInfo::GetContainingTypeLib, library.Receive(), &index),
                  "Failed to get GetContainingTypeLib");
    return library;
}

ComPtr<IConnectionPoint> RequirePoint(const ComPtr<IConnectionPointContainer>& container,
                                      const IID& iid) {
    ComPtr<IConnectionPoint> point;
    ThrowIfFailed(CallServer(container, &IConnectionPointContainer::FindConnectionPoint, iid,
                             point.Receive()),
                  "Failed to FindConnectionPoint");
    return point;
}

// The attributes of a source, or the failure to read them. A source is chosen, and its sink made,
// by this one read, so that both agree on what the source is.
const TYPEATTR& RequireAttributes(const CTypeAttr& attributes) {
    ThrowIfFailed(attributes.Result(), "Failed to GetTypeAttr");
    return *attributes;
}

bool IsDispatchable(const TYPEATTR& attributes) {
    return attributes.typekind == TKIND_DISPATCH ||
           (attributes.typekind == TKIND_INTERFACE &&
            (attributes.wTypeFlags & TYPEFLAG_FDISPATCHABLE));
}

}  // namespace

struct CEventConnection::Candidates {
    ComPtr<IDispatch> object;
    ComPtr<IConnectionPointContainer> container;
    ComPtr<ITypeLib> library;
};

void CEventConnection::Advise(const ComPtr<IDispatch>& object) {
    if (advised || isAdvising)
        return;
    WhileSet(isAdvising, [&] {
        const Candidates candidates{object, ContainerOf(object), RequireLibrary(object)};
        advised = AdviseDefaultSourceOfObject(candidates) ||
                  AdviseDefaultSourceOfClass(candidates) || AdviseAnySource(candidates);
    });
}

bool CEventConnection::AdviseDefaultSourceOfObject(const Candidates& candidates) {
    ComPtr<IProvideClassInfo2> provider;
    IID iid{};
    if (FAILED(provider.Query(*candidates.object)) ||
        FAILED(CallServer(provider, &IProvideClassInfo2::GetGUID, GUIDKIND_DEFAULT_SOURCE_DISP_IID,
                          &iid)) ||
        iid == GUID_NULL)
        return false;

    const ComPtr<IConnectionPoint> point = RequirePoint(candidates.container, iid);
    ComPtr<ITypeInfo> source;
    ThrowIfFailed(
        CallServer(candidates.library, &ITypeLib::GetTypeInfoOfGuid, iid, source.Receive()),
        "Failed to GetTypeInfoOfGuid");
    const CTypeAttr read(*source);
    const TYPEATTR& attributes = RequireAttributes(read);
    return attributes.typekind == TKIND_DISPATCH &&
           CreateEventSink(point, *source, attributes, iid);
}

bool CEventConnection::AdviseDefaultSourceOfClass(const Candidates& candidates) {
    constexpr INT DefaultSource = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
    ComPtr<IProvideClassInfo> provider;
    if (FAILED(provider.Query(*candidates.object)))
        return false;
    ComPtr<ITypeInfo> coClass;
    ThrowIfFailed(CallServer(provider, &IProvideClassInfo::GetClassInfo, coClass.Receive()),
                  "Failed to get typeinfo on CoClass");

    const UINT count = RequireAttributes(CTypeAttr(*coClass)).cImplTypes;
    for (UINT i = 0; i < count; ++i) {
        HREFTYPE reference = 0;
        INT flags = 0;
        if (FAILED(CallServer(coClass, &ITypeInfo::GetRefTypeOfImplType, i, &reference)) ||
            FAILED(CallServer(coClass, &ITypeInfo::GetImplTypeFlags, i, &flags)) ||
            (flags & DefaultSource) != DefaultSource)
            continue;
        ComPtr<ITypeInfo> source;
        ThrowIfFailed(CallServer(coClass, &ITypeInfo::GetRefTypeInfo, reference, source.Receive()),
                      "Failed to GetRefTypeInfo");
        const CTypeAttr read(*source);
        const TYPEATTR& attributes = RequireAttributes(read);
        if (attributes.typekind == TKIND_DISPATCH &&
            CreateEventSink(RequirePoint(candidates.container, attributes.guid), *source,
                            attributes, attributes.guid))
            return true;
    }
    return false;
}

bool CEventConnection::AdviseAnySource(const Candidates& candidates) {
    ComPtr<IEnumConnectionPoints> points;
    ThrowIfFailed(CallServer(candidates.container, &IConnectionPointContainer::EnumConnectionPoints,
                             points.Receive()),
                  "Failed to EnumConnectionPoints");
    for (;;) {
        ComPtr<IConnectionPoint> point;
        ULONG fetched = 0;
        ThrowIfFailed(
            CallServer(points, &IEnumConnectionPoints::Next, 1, point.Receive(), &fetched),
            "Failed to get next connection point");
        if (!point)
            return false;

        IID iid{};
        ComPtr<ITypeInfo> source;
        if (FAILED(CallServer(point, &IConnectionPoint::GetConnectionInterface, &iid)) ||
            FAILED(CallServer(candidates.library, &ITypeLib::GetTypeInfoOfGuid, iid,
                              source.Receive())))
            continue;
        const CTypeAttr attributes(*source);
        if (attributes && IsDispatchable(*attributes) &&
            CreateEventSink(point, *source, *attributes, iid))
            return true;
    }
}

bool CEventConnection::CreateEventSink(const ComPtr<IConnectionPoint>& point, ITypeInfo& source,
                                       const TYPEATTR& attributes, const IID& iid) {
    if (!eventSink)
        eventSink = MakeCounted<CEventSink>(owner, eventsHandler);
    eventSink->Describe(iid, source, attributes, *point);
    eventIid = iid;
    IDispatch* sink = eventSink.Get();
    return SUCCEEDED(CallServer(point, &IConnectionPoint::Advise, sink, &adviseCookie));
}

void CEventConnection::Unadvise(const ComPtr<IDispatch>& object) {
    if (!advised)
        return;
    const ComPtr<IConnectionPoint> point = RequirePoint(ContainerOf(object), eventIid);
    ThrowIfFailed(CallServer(point, &IConnectionPoint::Unadvise, adviseCookie),
                  "Failed to Unadvise");
    advised = false;
}

void CEventConnection::Close(const ComPtr<IDispatch>& object) noexcept {
    if (!eventSink)
        return;
    // First, because disconnecting may dispatch messages, and with them one last event.
    eventSink->Detach();
    IgnoringErrors([&] { Unadvise(object); });
    IgnoringErrors([&] { eventSink->Disconnect(); });
}
