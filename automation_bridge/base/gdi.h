#pragma once

#include <windows.h>

#include "host/windows_handle.h"

// Owns a device context that draws into a bitmap, which must outlive it: the bitmap is selected
// out again before the context is deleted.
class CMemoryDC {
public:
    explicit CMemoryDC(HBITMAP canvas)
        : dc(CreateCompatibleDC(nullptr)), previous(SelectObject(dc.Get(), canvas)) {}
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;
    ~CMemoryDC() {
        if (dc)
            SelectObject(dc.Get(), previous);
    }

    HDC Get() const { return dc.Get(); }

private:
    OwnedMemoryDC dc;
    HGDIOBJ previous;
};
