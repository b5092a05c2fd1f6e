#pragma once

#include <windows.h>

#include <unknwn.h>

#include <concepts>
#include <utility>

#include "automation_bridge/base/error.h"
#include "automation_bridge/base/guards.h"
#include "host/interface_ptr.h"

// Owns one reference to an interface. Using an empty one raises E_POINTER instead of crashing.
template <class Interface>
class ComPtr : public InterfacePtr<Interface> {
public:
    using InterfacePtr<Interface>::InterfacePtr;

    // Takes over the reference that a new object starts with.
    static ComPtr Adopt(Interface* owned) {
        ComPtr adopted;
        *adopted.Receive() = owned;
        return adopted;
    }

    Interface* operator->() const {
        if (!*this)
            IssueComError(E_POINTER);
        return this->Get();
    }
    Interface& operator*() const { return *operator->(); }

    // For destructors, which must go on even if the object crashes as it is let go.
    void ResetGuarded() noexcept {
        IgnoringErrors([this] { this->Reset(); });
    }

    // Asks a COM object for this interface; empty when it refuses. An ID given is one chosen at run
    // time, of this interface or of one derived from it.
    HRESULT Query(IUnknown& source, const IID& interfaceId = InterfaceIdOf<Interface>) {
        void* object = nullptr;
        const HRESULT result =
            SeTranslatorGuard([&] { return source.QueryInterface(interfaceId, &object); });
        *this = Adopt(SUCCEEDED(result) ? static_cast<Interface*>(object) : nullptr);
        return result;
    }

    // The same where only E_NOINTERFACE is an answer: any other failure is raised.
    bool QueryIfOffered(IUnknown& source) {
        if (const HRESULT result = Query(source); result != E_NOINTERFACE)
            ThrowIfFailed(result);
        return static_cast<bool>(*this);
    }
};

// Calls a method of somebody else's object inside a guard of its own, so that no frame of ours
// lies between the guard and the server's code: its crash then skips none of our destructors.
template <class Interface, class Method, class... Args>
requires std::derived_from<Interface, IUnknown>
auto CallServer(Interface& target, Method method, Args&&... args) {
    return SeTranslatorGuard([&] { return (target.*method)(args...); });
}

template <class Interface, class Method, class... Args>
auto CallServer(const ComPtr<Interface>& object, Method method, Args&&... args) {
    return CallServer(*object, method, std::forward<Args>(args)...);
}

// The count that the object reports of itself; 0 for none.
inline ULONG GetRefCount(IUnknown* object) {
    if (!object)
        return 0;
    object->AddRef();
    return object->Release();
}
