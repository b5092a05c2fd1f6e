/*
 * Obtains the shared services from the host's callback. The product name is read early, because it
 * decides whether the runtime and media services are asked for.
 */
#include "host/common_services.h"

#include "host/ascii.h"
#include "host/boundary.h"

namespace {

constexpr std::size_t ProductNameSize = 64;

}  // namespace

bool CommonServices::Acquire(IHostCallback& callback) {
    ThrowIfHostFailed(hostValues.QueryFrom(callback));
    ThrowIfHostFailed(hostAppInfo.QueryFrom(callback));
    const bool isDirector = EqualIgnoringAsciiCase(
        ReadAppInfo(*hostAppInfo, AppInfoProductName, ProductNameSize), "Director");

    ThrowIfHostFailed(hostAuxServices.QueryFrom(callback));
    ThrowIfHostFailed(hostUtilities.QueryFrom(callback));
    if (isDirector)
        ThrowIfHostFailed(hostRuntime.QueryFrom(callback));
    ThrowIfHostFailed(hostAllocator.QueryFrom(callback));
    ThrowIfHostFailed(hostLists.QueryFrom(callback));
    ThrowIfHostFailed(hostHandles.QueryFrom(callback));
    if (isDirector)
        ThrowIfHostFailed(hostMedia.QueryFrom(callback));
    return isDirector;
}

std::string ReadAppInfo(IHostAppInfo& appInfo, AppInfoSelector selector, std::size_t size) {
    std::string text(size, '\0');
    // The result is not checked: the buffer starts zeroed, so if the host writes nothing the text
    // is empty.
    appInfo.QueryInfoText(selector, text.data(), size);
    // Cuts the text at its first zero byte, so Director comes back as 8 characters, not 64.
    return text.c_str();
}
