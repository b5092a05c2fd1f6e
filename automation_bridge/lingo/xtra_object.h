#pragma once

#include "automation_bridge/lingo/value_holder.h"
#include "automation_bridge/lingo/xtra_services.h"
#include "host/extension_interfaces.h"

// The extension's object behind a Lingo value, through whichever interface the host knows it by.
// Empty for any other value, a parent-script object say. The value must outlive it.
class CXtraObject {
public:
    CXtraObject(const CXtraServices& services, const HostValue& value);

    explicit operator bool() const { return object || object2; }

    // Each returns the object's answer to the host, and HostErrNoObject when there is no object.
    HRESULT GetProp(HostSymbol property, CValueHolder& result) const;
    HRESULT Call(HostSymbol method, const HostValue& argument, CValueHolder& result) const;

private:
    HostValue self;
    InterfacePtr<IXtraValueObject> object;
    InterfacePtr<IXtraValueObject2> object2;
};
