// The class that the host loads: its method table, its callbacks and its two interfaces.

#include "host/boundary.h"
#include "host/class_table.h"
#include "host/interface_object.h"
#include "host/method_table.h"
#include "md5_digest/methods.h"

namespace {

constexpr GUID vexoMD5ClassId = "51DB278E-FD5F-4DD5-8142-279BC6DD5A20"_guid;
constexpr std::uint32_t ClassVersion = 0x010100C0;

constexpr MethodLine<HRESULT (*)(TStdXtra&, LingoCall&)> MethodLines[] = {
    {"xtra vexoMD5 -- version 1.1.0"},
    {"new object me"},
    {"getFileMD5 object me, string filePath -- encodes a file", getFileMD5},
    {"getStringMD5 object me, string encodingText -- create MD5 string from encodingText",
     getStringMD5},
    {"getLastError object me -- get last error", getLastError},
    {""},
};
constexpr MethodTable Methods(MethodLines);

void __stdcall ReleaseHostServices(InstanceHeader* header) {
    auto& instance = static_cast<TStdXtra&>(*header);
    ReleaseInOrder(instance.hostValues, instance.hostFileSpec);
}

HRESULT __stdcall AcquireHostServices(InstanceHeader* header) {
    auto& instance = static_cast<TStdXtra&>(*header);
    HRESULT result = instance.hostValues.QueryFrom(*instance.hostCallback);
    if (result == S_OK) {
        result = instance.hostCallback->CreateHostObject(
            &IHostFileSpec::ClassId, &IHostFileSpec::Iid, instance.hostFileSpec.ReceiveUntyped());
    }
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
            IHostRegistryDict& entry = AddScriptClass(*cache, xtraDict, vexoMD5ClassId);
            StoreMethodTable(entry, *instance.hostAllocator, Methods.Text());
            return S_OK;
        });
    }
};

class TStdXtra_IMoaMmXScript final : public InterfaceObject<IMoaMmXScript, TStdXtra> {
public:
    using InterfaceObject::InterfaceObject;

    HRESULT __stdcall Call(CallInfo* info) override {
        return AtHostBoundary([&] {
            LingoCall call(*instance.hostValues, *info);
            const auto method = Methods.Find(info->selector);
            return method ? method(instance, call) : S_OK;
        });
    }
};

constexpr InterfaceEntry Interfaces[] = {
    InterfaceEntryFor<TStdXtra_IMoaRegister>,
    InterfaceEntryFor<TStdXtra_IMoaMmXScript>,
};

constexpr ClassEntry Classes[] = {
    {vexoMD5ClassId, ClassVersion, sizeof(TStdXtra), AcquireHostServices, ReleaseHostServices,
     Interfaces},
};

}  // namespace

std::span<const ClassEntry> ClassTable() {
    return Classes;
}
