#pragma once

#include <cstdint>
#include <new>
#include <span>

#include "host/assumed.h"
#include "host/moa_unknown.h"

struct InterfaceEntry {
    GUID id;
    // A new interface object with one reference, or null when memory runs out.
    IMoaUnknown* (*make)(InstanceHeader& instance);
};

struct ClassEntry {
    GUID id;
    std::uint32_t version;  // of the class and of each of its interfaces
    std::int32_t recordSize;
    CreateCallback create;
    DestroyCallback destroy;
    std::span<const InterfaceEntry> interfaces;
};

// The classes of this library. Each extension defines it, and the five exports answer from it.
std::span<const ClassEntry> ClassTable();

// The entry for a class derived from InterfaceObject.
template <class Object>
constexpr InterfaceEntry InterfaceEntryFor{
    Object::Iid,
    [](InstanceHeader& instance) -> IMoaUnknown* { return new (std::nothrow) Object(instance); }};
