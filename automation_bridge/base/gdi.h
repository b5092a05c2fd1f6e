#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};

// Owns a bitmap.
using CBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// Borrows the screen's device context.
class CScreenDC {
public:
    CScreenDC() = default;
    CScreenDC(const CScreenDC&) = delete;
    CScreenDC& operator=(const CScreenDC&) = delete;
    ~CScreenDC() { ReleaseDC(nullptr, dc); }

    HDC Get() const { return dc; }

private:
    HDC dc = GetDC(nullptr);
};

// Owns a device context that draws into a bitmap, which must outlive it.
class CMemoryDC {
public:
    explicit CMemoryDC(HBITMAP canvas) : previous(SelectObject(dc, canvas)) {}
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;
    ~CMemoryDC() {
        SelectObject(dc, previous);
        DeleteDC(dc);
    }

    HDC Get() const { return dc; }

private:
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous;
};
