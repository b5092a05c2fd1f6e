#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "host/application_services.h"
#include "host/interface_ptr.h"
#include "host/lingo_call.h"
#include "host/value_services.h"

// The services that the file and the menu extension both keep in their instance records.
struct CommonServices {
    // Obtains them all and tells whether the host is Director; no other host is asked for
    // `hostRuntime` and `hostMedia`. Throws HostFailure at the first that the host refuses, and
    // those obtained before it are then the caller's to release.
    bool Acquire(IHostCallback& callback);

    InterfacePtr<IHostAllocator> hostAllocator;
    InterfacePtr<IHostAuxServices> hostAuxServices;
    InterfacePtr<IHostUtilities> hostUtilities;
    InterfacePtr<IHostValues> hostValues;
    InterfacePtr<IHostRuntime> hostRuntime;
    InterfacePtr<IHostLists> hostLists;
    InterfacePtr<IHostHandles> hostHandles;
    InterfacePtr<IHostMedia> hostMedia;
    InterfacePtr<IHostAppInfo> hostAppInfo;
};

// One of the host's texts about itself, read into a buffer of `size` bytes. Empty when it has none.
std::string ReadAppInfo(IHostAppInfo& appInfo, AppInfoSelector selector, std::size_t size);

// Lends the services of the instance that Lingo is calling to code that has no instance, for as
// long as the call lasts. They can therefore never be those of an instance that is gone.
template <class Services>
class HostServiceGlobals {
public:
    explicit HostServiceGlobals(const Services& services)
        : previous(std::exchange(current, &services)) {}
    HostServiceGlobals(const HostServiceGlobals&) = delete;
    HostServiceGlobals& operator=(const HostServiceGlobals&) = delete;
    ~HostServiceGlobals() { current = previous; }

    static const Services& Get() { return *current; }

private:
    static inline const Services* current = nullptr;
    const Services* previous;
};

// Runs the function of a MethodTable that the call selects, with the services lent to it.
template <class Table, class Services>
HRESULT CallGlobalFunction(const Table& functions, const Services& services, CallInfo& info) {
    const HostServiceGlobals<Services> lent(services);
    LingoCall call(*services.hostValues, info);
    const auto function = functions.Find(info.selector);
    return function ? function(call) : S_OK;
}
