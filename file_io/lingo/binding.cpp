// The class that the host loads.

#include "file_io/files/services.h"
#include "file_io/files/settings.h"
#include "file_io/lingo/method_lines.h"
#include "host/script_class.h"

namespace {

constexpr GUID KessFileClassId = "7144B382-E155-11D6-8515-0050E445BF75"_guid;
constexpr std::size_t MethodTableBlockSize = 5035;
constexpr std::size_t VersionTextSize = 64;

// The text that Register stores and the functions that Call finds both come from MethodLines, so a
// change to a line there reaches both.
constexpr MethodTable Methods(MethodLines);

struct TStdXtra : InstanceHeader {
    static constexpr GUID ClassId = KessFileClassId;
    static constexpr std::uint32_t ClassVersion = 0x020100C0;

    void AcquireServices() {
        // Director alone is asked for colors, dates and 3D values. If one of the checks here
        // throws, the settings below are not reached.
        if (const bool isDirector = services.Acquire(*hostCallback); isDirector) {
            CheckHostVersion(ReadAppInfo(*services.hostAppInfo, AppInfoVersion, VersionTextSize));
            ThrowIfHostFailed(services.hostColors.QueryFrom(*hostCallback));
            ThrowIfHostFailed(services.hostDates.QueryFrom(*hostCallback));
            services.host3DValues.QueryFrom(*hostCallback);  // older versions have none
        }
        // The settings are shared by the instances, so acquiring services for another one also
        // sets these two back for those already running.
        settings.byteOrder = ByteOrderLittleEndian;
        settings.returnStyle = ReturnStyleWindows;
    }

    void ReleaseServices() {
        ReleaseInOrder(services.hostValues, services.hostUtilities, services.hostAuxServices,
                       services.hostRuntime, services.hostLists, services.hostAllocator,
                       services.hostHandles, services.hostMedia, services.hostColors,
                       services.hostDates, services.hostAppInfo, services.host3DValues);
    }

    // Uses the allocator from the instance header, which the host fills, so it does not depend on
    // AcquireServices having run.
    void Register(IHostRegistryDict& entry) const {
        StoreMethodTable(entry, *hostAllocator, Methods.Text(), MethodTableBlockSize);
    }

    HRESULT Call(CallInfo& info) const { return CallGlobalFunction(Methods, services, info); }

    FileServices services;
};

}  // namespace

std::span<const ClassEntry> ClassTable() {
    return ScriptClassTable<TStdXtra>();
}
