#pragma once

#include <windows.h>

#include <ocidl.h>

#include "automation_bridge/objects/event_sink.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// Connects a wrapped object's events to a Lingo object, with one sink for the wrapper's whole life.
// A step that fails raises its HRESULT with a text that names the step.
class CEventConnection {
public:
    explicit CEventConnection(const CSmartWrapper& owner)
        : eventsHandler(owner.NewValue()), owner(owner) {}

    // Does nothing while connected, or while connecting, which may run Lingo code. Finding no
    // suitable source is no failure.
    void Advise(const ComPtr<IDispatch>& object);
    void Unadvise(const ComPtr<IDispatch>& object);
    // For the wrapper's end: no more events reach Lingo, even if the source keeps the sink.
    void Close(const ComPtr<IDispatch>& object) noexcept;

    CValueHolder eventsHandler;

private:
    // The three ways of finding a source interface, the most trustworthy first.
    struct Candidates;
    bool AdviseDefaultSourceOfObject(const Candidates& candidates);
    bool AdviseDefaultSourceOfClass(const Candidates& candidates);
    bool AdviseAnySource(const Candidates& candidates);

    // With the attributes by which the source was chosen.
    bool CreateEventSink(const ComPtr<IConnectionPoint>& point, ITypeInfo& source,
                         const TYPEATTR& attributes, const IID& iid);

    const CSmartWrapper& owner;
    ComPtr<CEventSink> eventSink;
    bool advised = false;
    bool isAdvising = false;
    IID eventIid{};
    DWORD adviseCookie = 0;
};
