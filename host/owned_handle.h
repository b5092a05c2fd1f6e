#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "host/application_services.h"

// Owns a movable memory handle of the host, and the lock on it once its bytes were asked for.
class OwnedHandle {
public:
    explicit OwnedHandle(IHostHandles& handles, HostHandle adopted = nullptr)
        : handles(&handles), handle(adopted) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handles(other.handles), handle(other.Detach()) {}
    ~OwnedHandle() { Reset(); }

    HostHandle Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }

    // The bytes stay where they are until Unlock. Null when the host refuses.
    char* Lock() {
        if (!locked)
            locked = static_cast<char*>(handles->HandleLock(handle));
        return locked;
    }
    // All the bytes, locked; empty without a handle. Nothing when the host refuses.
    std::optional<std::string_view> LockBytes() {
        const std::uint32_t size = handle ? handles->HandleSize(handle) : 0;
        const char* bytes = size > 0 ? Lock() : "";
        return bytes ? std::optional(std::string_view(bytes, size)) : std::nullopt;
    }
    void Unlock() {
        if (std::exchange(locked, nullptr))
            handles->HandleUnlock(handle);
    }

    void Reset() {
        if (const HostHandle held = Detach())
            handles->HandleDispose(held);
    }
    // For a host call that takes, or has taken, the handle over.
    HostHandle Detach() {
        Unlock();
        return std::exchange(handle, nullptr);
    }
    // For an out-parameter: lets go of what is held and takes over what the callee writes.
    HostHandle* Receive() {
        Reset();
        return &handle;
    }

private:
    IHostHandles* handles;
    HostHandle handle;
    char* locked = nullptr;
};
