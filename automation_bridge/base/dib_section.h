#pragma once

#include <windows.h>

#include <cstdint>

#include "host/windows_handle.h"

// Rows of a device-independent bitmap are padded to whole 32-bit words.
constexpr std::int64_t DibRowBytes(std::int64_t width, int depth) {
    return (width * depth + 31) / 32 * 4;
}

// A header for uncompressed pixels, the bottom row first.
BITMAPINFOHEADER DibHeader(LONG width, LONG height, WORD depth);

// Owns a DIB section and the mapping in which its pixels live.
class CDibSection {
public:
    // For 16 bits a pixel or more. When it fails, GetLastError says why.
    [[nodiscard]] bool Create(const BITMAPINFOHEADER& header);

    HBITMAP Bitmap() const { return bitmap.Get(); }
    std::uint8_t* Bits() const { return static_cast<std::uint8_t*>(bits); }

private:
    OwnedFileMapping mapping;  // in the paging file
    OwnedBitmap bitmap;
    void* bits = nullptr;
};
