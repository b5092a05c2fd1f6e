#pragma once

#include <windows.h>

#include <oaidl.h>

#include <memory>

#include "automation_bridge/base/grow_array.h"
#include "automation_bridge/base/ref_object.h"
#include "automation_bridge/base/sorted_map.h"
#include "automation_bridge/base/xstring.h"
#include "host/value_services.h"

// All that goes by one name in an interface: a method, or a property's get and put together.
struct CMemberEntry {
    DISPID dispid = DISPID_UNKNOWN;
    int invokeKinds = 0;  // a set of INVOKEKINDs
    // Of a method only. A pointer parameter has the type that it points to, with VT_BYREF.
    CGrowArray<HostSymbol> paramNames;
    CGrowArray<VARTYPE> paramTypes;
    int paramCount = 0;  // the arguments that Lingo must give
    // Found by asking one object, not in the type information, so it need not hold for another.
    bool learnedByName = false;
};

// What the bridge knows of one interface.
class CInterfaceInfo final : public CRefObject {
public:
    // Knows nothing: for an object without type information.
    CInterfaceInfo() = default;
    // Members that cannot be read are left out.
    CInterfaceInfo(IHostValues& values, ITypeInfo& type);

    // Only what the type information describes. Entries live as long as this object.
    const CMemberEntry* FindMember(HostSymbol name) const;
    // Notes the DISPID that an object gave for a name.
    const CMemberEntry& AddMember(HostSymbol name, DISPID dispid);

    CXString displayName;  // "Library.Type"
    GUID interfaceGuid{};
    GUID typeLibGuid{};
    CGrowArray<HostSymbol> propertyNames;  // those that a browser should show

private:
    void BuildInterfaceInfo(IHostValues& values, ITypeInfo& type);
    void AddFunction(IHostValues& values, ITypeInfo& type, const FUNCDESC& function);
    void AddVariable(IHostValues& values, ITypeInfo& type, const VARDESC& variable);
    // The entry for the name: `fresh` if there was none.
    CMemberEntry& Enter(HostSymbol name, CMemberEntry fresh);

    CSortedMap<HostSymbol, std::unique_ptr<CMemberEntry>> members;
};
