/*
 * Creates an instance of a library's class: the library gives the record size and callbacks, and
 * an Owner holds the record and counts its references. The last Release runs the destroy callback
 * and then deletes the Owner, which checks the record's guards.
 */
#include "standin_host/instance.h"

#include <algorithm>

#include "standin_host/guarded_bytes.h"
#include "standin_host/host.h"
#include "standin_host/ledger.h"
#include "standin_host/library.h"

namespace standin {
namespace {

class Owner final : public IMoaUnknown {
public:
    Owner(const Exports& exports, const GUID& classId, std::int32_t recordSize)
        : exports(exports), classId(classId), record(recordSize, Host::Current().profile.strict) {
        // The record starts as zeros even in strict mode, and the guards around it keep their
        // pattern.
        std::ranges::fill(record.Bytes(), 0);
        Host& host = Host::Current();
        *Header() = {this, {}, &host.Callback(), &host.ServiceFor<IHostAllocator>()};
        instances.Lend();
    }

    // The header lies at the very start of the record, so one pointer serves for both.
    InstanceHeader* Header() const {
        return reinterpret_cast<InstanceHeader*>(record.Bytes().data());
    }

    HRESULT __stdcall QueryInterface(const GUID* interfaceId, void** object) override {
        if (*interfaceId != IMoaUnknown::Iid)
            return exports.getInterface(Header(), &classId, interfaceId, object);
        AddRef();
        *object = this;
        return S_OK;
    }
    ULONG __stdcall AddRef() override { return ++refCount; }
    ULONG __stdcall Release() override {
        if (--refCount > 0)
            return refCount;
        // Runs while the record still exists. It is null if creation failed, so the library is not
        // asked to destroy what it never finished.
        if (const DestroyCallback callback = std::exchange(destroy, nullptr))
            callback(Header());
        instances.Return();
        delete this;
        return 0;
    }

    DestroyCallback destroy = nullptr;  // set once the instance has been created

private:
    const Exports& exports;
    GUID classId;
    GuardedBytes record;
    ULONG refCount = 0;
    static inline Ledger::Account& instances = Ledger::Get()["instances"];
};

}  // namespace

InterfacePtr<IMoaUnknown> CreateInstance(const Exports& exports, const GUID& classId) {
    std::int32_t recordSize = 0;
    CreateCallback create = nullptr;
    DestroyCallback destroy = nullptr;
    ThrowIfScriptFailed(exports.getClassForm(&classId, &recordSize, &create, &destroy));

    auto* owner = new Owner(exports, classId, recordSize);
    // Takes the first reference before create runs. If create fails, the exception releases the
    // owner and its record.
    InterfacePtr<IMoaUnknown> instance(owner);
    ThrowIfScriptFailed(create(owner->Header()));
    owner->destroy = destroy;
    return instance;
}

}  // namespace standin
