#pragma once

#include <windows.h>

#include <oaidl.h>

#include "automation_bridge/base/grow_array.h"
#include "automation_bridge/base/ref_object.h"
#include "automation_bridge/base/sorted_map.h"
#include "host/value_services.h"

// The events of a source interface, by the names that Lingo knows them by.
class CEventMap final : public CRefObject {
public:
    struct Event {
        HostSymbol handler = 0;
        CGrowArray<HostSymbol> paramNames;
    };

    // Knows no event.
    CEventMap() = default;
    // From the attributes read of the source. Events that cannot be read are left out.
    CEventMap(IHostValues& values, ITypeInfo& source, const TYPEATTR& attributes) {
        BuildEventMap(values, source, attributes);
    }

    // The event of a method read already, of the type that describes it. False, and the event
    // left out, where its name cannot be had.
    bool Add(IHostValues& values, ITypeInfo& type, const FUNCDESC& method);

    // Null for an unknown one. It lives as long as the map.
    const Event* FindEvent(DISPID dispid) const { return events.Find(dispid); }

private:
    void BuildEventMap(IHostValues& values, ITypeInfo& source, const TYPEATTR& attributes);

    CSortedMap<DISPID, Event> events;
};
