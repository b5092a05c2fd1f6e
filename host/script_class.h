#pragma once

#include "host/boundary.h"
#include "host/class_table.h"
#include "host/interface_object.h"
#include "host/method_table.h"

// The one class of an extension that does no more than offer a method table. `Xtra` is its instance
// record, and says what is particular to it. Each function but ReleaseServices may throw
// HostFailure.
//
//     struct TStdXtra : InstanceHeader {
//         static constexpr GUID ClassId;
//         static constexpr std::uint32_t ClassVersion;
//         void AcquireServices();
//         void ReleaseServices();
//         void Register(IHostRegistryDict& entry) const;
//         HRESULT Call(CallInfo& info);
//     };

template <class Xtra>
void __stdcall ReleaseHostServices(InstanceHeader* header) {
    static_cast<Xtra*>(header)->ReleaseServices();
}

template <class Xtra>
HRESULT __stdcall AcquireHostServices(InstanceHeader* header) {
    const HRESULT result = AtHostBoundary([&] {
        static_cast<Xtra*>(header)->AcquireServices();
        return S_OK;
    });
    // The host need not destroy an instance that it could not create.
    if (result != S_OK)
        ReleaseHostServices<Xtra>(header);
    return result;
}

template <class Xtra>
class TStdXtra_IMoaRegister final : public InterfaceObject<IMoaRegister, Xtra> {
public:
    using InterfaceObject<IMoaRegister, Xtra>::InterfaceObject;

    HRESULT __stdcall Register(IHostRegistryCache* cache, IHostRegistryDict* xtraDict) override {
        return AtHostBoundary([&] {
            this->instance.Register(AddScriptClass(*cache, xtraDict, Xtra::ClassId));
            return S_OK;
        });
    }
};

template <class Xtra>
class TStdXtra_IMoaMmXScript final : public InterfaceObject<IMoaMmXScript, Xtra> {
public:
    using InterfaceObject<IMoaMmXScript, Xtra>::InterfaceObject;

    HRESULT __stdcall Call(CallInfo* info) override {
        return AtHostBoundary([&] { return this->instance.Call(*info); });
    }
};

// What such an extension's ClassTable returns.
template <class Xtra>
std::span<const ClassEntry> ScriptClassTable() {
    static constexpr InterfaceEntry Interfaces[] = {
        InterfaceEntryFor<TStdXtra_IMoaRegister<Xtra>>,
        InterfaceEntryFor<TStdXtra_IMoaMmXScript<Xtra>>,
    };
    static constexpr ClassEntry Classes[] = {
        {Xtra::ClassId, Xtra::ClassVersion, sizeof(Xtra), AcquireHostServices<Xtra>,
         ReleaseHostServices<Xtra>, Interfaces},
    };
    return Classes;
}
