#include "host/method_table.h"

#include <algorithm>
#include <cstring>

#include "host/boundary.h"
#include "host/host_block.h"

IHostRegistryDict& AddScriptClass(IHostRegistryCache& cache, IHostRegistryDict* xtraDict,
                                  const GUID& classId) {
    IHostRegistryDict* entry = nullptr;
    ThrowIfHostFailed(cache.AddClassEntry(xtraDict, &classId, &IMoaMmXScript::Iid, &entry));
    return *entry;
}

void StoreMethodTable(IHostRegistryDict& entry, IHostAllocator& allocator, const std::string& text,
                      std::size_t leastBlockSize) {
    const HostBlock block(allocator, std::max(text.size() + 1, leastBlockSize));
    if (!block)
        throw HostFailure{HostErrOutOfMemory};
    std::memcpy(block.Get(), text.c_str(), text.size() + 1);
    ThrowIfHostFailed(entry.PutEntry(RegistryEntryText, block.Get(), 0, MethodTableKey));
}
