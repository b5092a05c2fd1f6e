#pragma once

#include "host/codes.h"
#include "host/interface_ptr.h"

// The library cannot be unloaded while the host holds an interface object.
inline int liveInterfaceObjects = 0;

// One interface of one instance, whose record it keeps alive. `Record` derives from
// InstanceHeader; the host hands it over zeroed, and no constructor or destructor runs on it.
template <class Interface, class Record = InstanceHeader>
class InterfaceObject : public Interface {
public:
    explicit InterfaceObject(InstanceHeader& header)
        : instance(static_cast<Record&>(header)), owner(header.owner) {
        ++liveInterfaceObjects;
    }
    InterfaceObject(const InterfaceObject&) = delete;
    InterfaceObject& operator=(const InterfaceObject&) = delete;

    HRESULT __stdcall QueryInterface(const GUID* interfaceId, void** object) final {
        if (*interfaceId != Interface::Iid)
            return owner->QueryInterface(interfaceId, object);
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }

    ULONG __stdcall AddRef() final { return ++refCount; }

    ULONG __stdcall Release() final {
        const ULONG remaining = --refCount;
        if (remaining == 0)
            delete this;
        return remaining;
    }

protected:
    virtual ~InterfaceObject() {
        owner.Reset();
        --liveInterfaceObjects;
    }

    Record& instance;

private:
    InterfacePtr<IMoaUnknown> owner;
    ULONG refCount = 1;
};
