// The five entry points through which the host learns and reaches a library's classes.

#include <algorithm>

#include "host/application_services.h"
#include "host/class_table.h"
#include "host/codes.h"
#include "host/interface_object.h"

namespace {

// What a class's own entry carries in place of an interface.
constexpr GUID ClassItselfIid = "00000001-0000-0000-C000-000000000046"_guid;
constexpr std::uint32_t ClassItselfVersion = 1;

template <class Entry>
const Entry* FindById(std::span<const Entry> entries, const GUID& id) {
    const auto found = std::ranges::find_if(entries, [&](auto& entry) { return entry.id == id; });
    return found == entries.end() ? nullptr : &*found;
}

}  // namespace

HRESULT __stdcall DllGetClassForm(const GUID* classId, std::int32_t* recordSize,
                                  CreateCallback* create, DestroyCallback* destroy) {
    const ClassEntry* entry = FindById(ClassTable(), *classId);
    if (!entry)
        return HostErrNoClass;
    *recordSize = entry->recordSize;
    *create = entry->create;
    *destroy = entry->destroy;
    return S_OK;
}

HRESULT __stdcall DllGetClassInfo(IHostAllocator* allocator, ClassInfoEntry** entries) {
    std::size_t count = 1;  // the entry of zeros that ends the block
    for (const ClassEntry& entry : ClassTable())
        count += 1 + entry.interfaces.size();

    *entries = static_cast<ClassInfoEntry*>(allocator->AllocBlock(count * sizeof(ClassInfoEntry)));
    ClassInfoEntry* next = *entries;
    if (!next)
        return HostErrOutOfMemory;
    for (const ClassEntry& entry : ClassTable()) {
        *next++ = {entry.id, entry.version, ClassItselfIid, ClassItselfVersion};
        for (const InterfaceEntry& offered : entry.interfaces)
            *next++ = {entry.id, entry.version, offered.id, entry.version};
    }
    *next = {};
    return S_OK;
}

HRESULT __stdcall DllGetInterface(InstanceHeader* instance, const GUID* classId,
                                  const GUID* interfaceId, void** object) {
    *object = nullptr;
    const ClassEntry* entry = FindById(ClassTable(), *classId);
    const InterfaceEntry* offered = entry ? FindById(entry->interfaces, *interfaceId) : nullptr;
    if (!offered)
        return HostErrNoInterface;
    *object = offered->make(*instance);
    return *object ? S_OK : HostErrOutOfMemory;
}

HRESULT __stdcall DllGetClassObject(REFCLSID, REFIID, void** object) {
    if (object)
        *object = nullptr;
    return HostErrNoClass;
}

HRESULT __stdcall DllCanUnloadNow() {
    return LibraryInUse::Any() ? HostErrStillInUse : S_OK;
}
