// The class that the host loads.

#include "host/script_class.h"
#include "md5_digest/methods.h"

namespace {

constexpr GUID vexoMD5ClassId = "51DB278E-FD5F-4DD5-8142-279BC6DD5A20"_guid;

// Text and function share a line, so the table that Register stores and the lookup in Call cannot
// drift apart. A line without a function is text only.
constexpr MethodLine<HRESULT (*)(Digester&, LingoCall&)> MethodLines[] = {
    {"xtra vexoMD5 -- version 1.1.0"},
    {"new object me"},
    {"getFileMD5 object me, string filePath -- encodes a file", getFileMD5},
    {"getStringMD5 object me, string encodingText -- create MD5 string from encodingText",
     getStringMD5},
    {"getLastError object me -- get last error", getLastError},
    {""},
};
constexpr MethodTable Methods(MethodLines);

struct TStdXtra : InstanceHeader {
    static constexpr GUID ClassId = vexoMD5ClassId;
    static constexpr std::uint32_t ClassVersion = 0x010100C0;

    void AcquireServices() {
        // If either step throws, AcquireHostServices calls ReleaseServices at once, which
        // therefore has to cope with pointers that were never filled.
        ThrowIfHostFailed(hostValues.QueryFrom(*hostCallback));
        ThrowIfHostFailed(hostCallback->CreateHostObject(&IHostFileSpec::ClassId,
                                                         RECEIVE_INTERFACE(digester.hostFileSpec)));
    }

    void ReleaseServices() { ReleaseInOrder(hostValues, digester.hostFileSpec); }

    void Register(IHostRegistryDict& entry) const {
        StoreMethodTable(entry, *hostAllocator, Methods.Text());
    }

    // When Find yields no function, the call succeeds without running anything. What a method
    // throws is turned into a result by AtHostBoundary in TStdXtra_IMoaMmXScript.
    HRESULT Call(CallInfo& info) {
        LingoCall call(*hostValues, info);
        const auto method = Methods.Find(info.selector);
        return method ? method(digester, call) : S_OK;
    }

    InterfacePtr<IHostValues> hostValues;
    Digester digester;
};

}  // namespace

std::span<const ClassEntry> ClassTable() {
    return ScriptClassTable<TStdXtra>();
}
