/*
 * Plays the host's registry while a library registers itself, and returns what was entered. The
 * library gets a cache and a dictionary for itself; for each class and interface it asks the cache
 * for a further dictionary and puts its values there. Only these further dictionaries are
 * returned.
 */
#include "standin_host/registry.h"

#include <deque>

#include "standin_host/service.h"

namespace standin {
namespace {

// Never lent, so releasing one is a fault in the ledger.
class Dictionary final : public Service<IHostRegistryDict> {
public:
    Dictionary() : Service("IHostRegistryDict") {}

    HRESULT __stdcall PutEntry(RegistryEntryType type, const void* data, std::int32_t size,
                               const char* key) override {
        return Serve(__func__, [&] {
            const auto bytes = static_cast<const char*>(data);
            // Text comes with size 0 and is read up to its terminating null; a boolean is one raw
            // byte. A key that is put again replaces its value.
            if (type == RegistryEntryText && size == 0)
                entry.values[key] = bytes;
            else if (type == RegistryEntryBoolean && size == 1)
                entry.values[key].assign(bytes, size);
            else
                throw ScriptError(HostErrBadValue);
        });
    }

    RegistryEntry entry{};
};

class Cache final : public Service<IHostRegistryCache> {
public:
    Cache() : Service("IHostRegistryCache") {}

    HRESULT __stdcall AddClassEntry(IHostRegistryDict* xtraDict, const GUID* classId,
                                    const GUID* interfaceId, IHostRegistryDict** entry) override {
        return Serve(__func__, [&] {
            // Classes can be entered only under the dictionary that was passed to Register.
            if (xtraDict != &libraryDict)
                throw ScriptError(HostErrBadValue);
            // The library may hold on to earlier dictionaries while it adds more, so they must not
            // move; a deque keeps them in place.
            Dictionary& added = classDicts.emplace_back();
            added.entry = {*classId, *interfaceId, {}};
            *entry = &added;
        });
    }

    Dictionary libraryDict;
    std::deque<Dictionary> classDicts;
};

}  // namespace

std::vector<RegistryEntry> RunRegister(IMoaRegister& registration) {
    Cache cache;
    // A failure throws here, so entries made before it are not returned.
    ThrowIfScriptFailed(registration.Register(&cache, &cache.libraryDict));
    std::vector<RegistryEntry> entries;
    for (const Dictionary& dictionary : cache.classDicts)
        entries.push_back(dictionary.entry);
    return entries;
}

}  // namespace standin
