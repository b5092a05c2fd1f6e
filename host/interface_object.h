#pragma once

#include "host/codes.h"
#include "host/interface_ptr.h"

// A member of every object that the host or COM may hold: while one lives, the library must stay.
class LibraryInUse {
public:
    LibraryInUse() { ++count; }
    LibraryInUse(const LibraryInUse&) = delete;
    LibraryInUse& operator=(const LibraryInUse&) = delete;
    ~LibraryInUse() { --count; }

    static bool Any() { return count > 0; }

private:
    static inline int count = 0;
};

// One interface of one instance, whose record it keeps alive. `Record` derives from
// InstanceHeader; the host hands it over zeroed, and no constructor or destructor runs on it.
template <class Interface, class Record = InstanceHeader>
class InterfaceObject : public Interface {
public:
    explicit InterfaceObject(InstanceHeader& header)
        : instance(static_cast<Record&>(header)), owner(header.owner) {}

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
    virtual ~InterfaceObject() = default;

    Record& instance;

private:
    LibraryInUse libraryInUse;
    InterfacePtr<IMoaUnknown> owner;
    ULONG refCount = 1;
};
