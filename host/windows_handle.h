#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

// Owns one handle that Windows gave and ends it with `Close`, once: when the owner goes, or when
// Reset gives it another (given the one that it owns, it keeps it); Release hands it out unended,
// and a move hands it on and leaves the source empty. Null is no handle of any kind, and neither is
// `Failure`, the value by which the kind's opening function says that it failed, so an owner given
// either owns nothing, closes nothing, is false, and gives null from Get.
template <class Handle, auto Close, std::intptr_t Failure = 0>
class WindowsHandle {
public:
    WindowsHandle() = default;
    explicit WindowsHandle(Handle adopted) : handle(Live(adopted)) {}
    WindowsHandle(WindowsHandle&& other) noexcept : handle(other.Release()) {}
    WindowsHandle& operator=(WindowsHandle&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~WindowsHandle() { Reset(); }

    // Whether a live handle is owned.
    explicit operator bool() const { return handle != nullptr; }
    Handle Get() const { return handle; }

    // The caller's to end from here on.
    [[nodiscard]] Handle Release() { return std::exchange(handle, nullptr); }
    // Ends the handle that is owned, if any, and owns `adopted` instead.
    void Reset(Handle adopted = nullptr) {
        if (Live(adopted) == handle)
            return;
        if (const Handle ended = std::exchange(handle, Live(adopted)))
            Close(ended);
    }

private:
    static Handle Live(Handle given) {
        return given == reinterpret_cast<Handle>(Failure) ? nullptr : given;
    }

    Handle handle = nullptr;
};

// The kinds, each with the function that ends it and the value that its maker fails with.
using OwnedFileHandle = WindowsHandle<HANDLE, CloseHandle, -1>;  // INVALID_HANDLE_VALUE
using OwnedFileSearch = WindowsHandle<HANDLE, FindClose, -1>;
using OwnedFileMapping = WindowsHandle<HANDLE, CloseHandle>;
using OwnedMappedView = WindowsHandle<void*, UnmapViewOfFile>;
using OwnedThread = WindowsHandle<HANDLE, CloseHandle>;
using OwnedMutex = WindowsHandle<HANDLE, CloseHandle>;
using OwnedRegistryKey = WindowsHandle<HKEY, RegCloseKey>;
// Through a menu, every sub-menu that is attached to it.
using OwnedMenu = WindowsHandle<HMENU, DestroyMenu>;
using OwnedBitmap = WindowsHandle<HBITMAP, DeleteObject>;
using OwnedMemoryDC = WindowsHandle<HDC, DeleteDC>;
using OwnedGlobalMemory = WindowsHandle<HGLOBAL, GlobalFree>;
// What FormatMessage and GetSecurityInfo allocate.
using OwnedLocalMemory = WindowsHandle<HLOCAL, LocalFree>;
using OwnedWindow = WindowsHandle<HWND, DestroyWindow>;
using OwnedModule = WindowsHandle<HMODULE, FreeLibrary>;

// The screen's device context is lent by GetDC (nullptr) and given back, not destroyed.
inline void ReleaseScreenDC(HDC dc) {
    ReleaseDC(nullptr, dc);
}
using LentScreenDC = WindowsHandle<HDC, ReleaseScreenDC>;
