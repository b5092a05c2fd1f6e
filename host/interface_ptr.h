#pragma once

#include <type_traits>
#include <utility>

#include "host/moa_unknown.h"

// Releases the interface, if there is one. The field is empty before Release runs, because
// Release may run code that looks at it.
template <class Interface>
void ReleaseInterface(Interface*& field) {
    if (Interface* held = std::exchange(field, nullptr))
        held->Release();
}

// The ID of an interface, known when the program is compiled: the host's interfaces carry theirs as
// `Iid`, and the compiler knows those of COM. An interface with neither does not build, nor does
// one of the host's that only inherits the root's.
template <class Interface>
constexpr const GUID& InterfaceIdOf = []() -> const GUID& {
    if constexpr (requires { Interface::Iid; }) {
        static_assert(
            std::is_same_v<Interface, IMoaUnknown> || &Interface::Iid != &IMoaUnknown::Iid,
            "the interface has no ID of its own");
        return Interface::Iid;
    } else {
        return __uuidof(Interface);
    }
}();

// An interface ID that passes where the host takes one by address and where COM takes one by
// reference.
struct InterfaceIdArgument {
    const GUID& id;

    operator const GUID&() const { return id; }
    operator const GUID*() const { return &id; }
};

// The two arguments of a call that hands out an interface, its ID and the out-parameter, both taken
// from the pointer's own type as IID_PPV_ARGS takes them: the call cannot ask for one interface and
// store it as another. A call whose ID is chosen at run time passes it and ReceiveUntyped() itself,
// and says so.
#define RECEIVE_INTERFACE(pointer) \
    InterfaceIdArgument{(pointer).InterfaceId()}, (pointer).ReceiveUntyped()

// Owns one reference to an interface of the host or of COM. All zero bytes are an empty one, so
// it can be a field of an instance record.
template <class Interface>
class InterfacePtr {
public:
    InterfacePtr() = default;
    // Adds a reference of its own.
    explicit InterfacePtr(Interface* shared) : pointer(shared) {
        if (pointer)
            pointer->AddRef();
    }
    InterfacePtr(const InterfacePtr& other) : InterfacePtr(other.pointer) {}
    InterfacePtr(InterfacePtr&& other) noexcept : pointer(other.Detach()) {}
    InterfacePtr& operator=(InterfacePtr other) noexcept {
        std::swap(pointer, other.pointer);
        return *this;
    }
    ~InterfacePtr() { Reset(); }

    Interface* Get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    Interface& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }

    void Reset() { ReleaseInterface(pointer); }
    [[nodiscard]] Interface* Detach() { return std::exchange(pointer, nullptr); }

    // For an out-parameter: lets go of what is held and takes over what the callee writes.
    Interface** Receive() {
        Reset();
        return &pointer;
    }
    void** ReceiveUntyped() { return reinterpret_cast<void**>(Receive()); }
    static constexpr const GUID& InterfaceId() { return InterfaceIdOf<Interface>; }

    // Asks a host object for this interface; empty when it refuses.
    HRESULT QueryFrom(IMoaUnknown& source) {
        const HRESULT result = source.QueryInterface(RECEIVE_INTERFACE(*this));
        if (result != S_OK)
            pointer = nullptr;
        return result;
    }

private:
    Interface* pointer = nullptr;
};

template <class... Interfaces>
void ReleaseInOrder(InterfacePtr<Interfaces>&... interfaces) {
    (interfaces.Reset(), ...);
}
