// The class that the host loads: its callbacks and its two interfaces.

#include "file_io/files/services.h"
#include "file_io/files/settings.h"
#include "file_io/lingo/method_lines.h"
#include "host/boundary.h"
#include "host/class_table.h"
#include "host/interface_object.h"

namespace {

constexpr GUID KessFileClassId = "7144B382-E155-11D6-8515-0050E445BF75"_guid;
constexpr std::uint32_t ClassVersion = 0x020100C0;
constexpr std::size_t MethodTableBlockSize = 5035;
constexpr std::size_t VersionTextSize = 64;

constexpr MethodTable Methods(MethodLines);

// The instance record.
struct TStdXtra : InstanceHeader {
    FileServices services;
};

void __stdcall ReleaseHostServices(InstanceHeader* header) {
    FileServices& host = static_cast<TStdXtra*>(header)->services;
    ReleaseInOrder(host.hostValues, host.hostUtilities, host.hostAuxServices, host.hostRuntime,
                   host.hostLists, host.hostAllocator, host.hostHandles, host.hostMedia,
                   host.hostColors, host.hostDates, host.hostAppInfo, host.host3DValues);
}

HRESULT __stdcall AcquireHostServices(InstanceHeader* header) {
    FileServices& host = static_cast<TStdXtra*>(header)->services;
    IHostCallback& callback = *header->hostCallback;
    const HRESULT result = AtHostBoundary([&] {
        if (const bool isDirector = host.Acquire(callback); isDirector) {
            CheckHostVersion(ReadAppInfo(*host.hostAppInfo, AppInfoVersion, VersionTextSize));
            ThrowIfHostFailed(host.hostColors.QueryFrom(callback));
            ThrowIfHostFailed(host.hostDates.QueryFrom(callback));
            host.host3DValues.QueryFrom(callback);  // older versions have none
        }
        settings.byteOrder = ByteOrderLittleEndian;
        settings.returnStyle = ReturnStyleWindows;
        return S_OK;
    });
    // The host need not destroy an instance that it could not create.
    if (result != S_OK)
        ReleaseHostServices(header);
    return result;
}

class TStdXtra_IMoaRegister final : public InterfaceObject<IMoaRegister> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall Register(IHostRegistryCache* cache, IHostRegistryDict* xtraDict) override {
        return AtHostBoundary([&] {
            IHostRegistryDict& entry = AddScriptClass(*cache, xtraDict, KessFileClassId);
            StoreMethodTable(entry, *instance.hostAllocator, Methods.Text(), MethodTableBlockSize);
            return S_OK;
        });
    }
};

class TStdXtra_IMoaMmXScript final : public InterfaceObject<IMoaMmXScript, TStdXtra> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall Call(CallInfo* info) override {
        return AtHostBoundary([&] {
            const HostServiceGlobals globals(instance.services);
            LingoCall call(*instance.services.hostValues, *info);
            const auto function = Methods.Find(info->selector);
            return function ? function(call) : S_OK;
        });
    }
};

constexpr InterfaceEntry Interfaces[] = {
    InterfaceEntryFor<TStdXtra_IMoaRegister>,
    InterfaceEntryFor<TStdXtra_IMoaMmXScript>,
};

constexpr ClassEntry Classes[] = {
    {KessFileClassId, ClassVersion, sizeof(TStdXtra), AcquireHostServices, ReleaseHostServices,
     Interfaces},
};

}  // namespace

std::span<const ClassEntry> ClassTable() {
    return Classes;
}
