#pragma once

#include <utility>

#include "host/moa_unknown.h"

// Releases the interface, if there is one. The field is empty before Release runs, because
// Release may run code that looks at it.
template <class Interface>
void ReleaseInterface(Interface*& field) {
    if (Interface* held = std::exchange(field, nullptr))
        held->Release();
}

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

    // Asks a host object for this interface; empty when it refuses.
    HRESULT QueryFrom(IMoaUnknown& source) {
        const HRESULT result = source.QueryInterface(&Interface::Iid, ReceiveUntyped());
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
