#pragma once

#include "host/common_services.h"

// The host's services of one instance. `hostRuntime`, `hostMedia` and the three added here are
// empty on a host that is not Director, and `host3DValues` may be so on Director.
struct FileServices : CommonServices {
    InterfacePtr<IHostColors> hostColors;
    InterfacePtr<IHostDates> hostDates;
    InterfacePtr<IHost3DValues> host3DValues;
};

// Those of the instance that Lingo is calling.
inline const FileServices& Services() {
    return HostServiceGlobals<FileServices>::Get();
}
