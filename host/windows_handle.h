#pragma once

#include <windows.h>

#include <utility>

// Owns a handle that Windows gave, from the open that made it to the end of the scope, and ends
// it with `Close`. A failed open owns nothing.
template <auto Close>
class WindowsHandle {
public:
    explicit WindowsHandle(HANDLE adopted) : handle(adopted) {}
    WindowsHandle(const WindowsHandle&) = delete;
    WindowsHandle& operator=(const WindowsHandle&) = delete;
    ~WindowsHandle() {
        if (*this)
            Close(handle);
    }

    HANDLE Get() const { return handle; }
    explicit operator bool() const { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

private:
    HANDLE handle;
};

using OwnedFileHandle = WindowsHandle<CloseHandle>;
using OwnedFileSearch = WindowsHandle<FindClose>;
