#include "automation_bridge/base/dib_section.h"

BITMAPINFOHEADER DibHeader(LONG width, LONG height, WORD depth) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = depth;
    header.biCompression = BI_RGB;
    return header;
}

bool CDibSection::Create(const BITMAPINFOHEADER& header) {
    bitmap.Reset();
    const std::int64_t rowBytes = DibRowBytes(header.biWidth, header.biBitCount);
    if (rowBytes > INT32_MAX / header.biHeight) {
        SetLastError(ERROR_OUTOFMEMORY);
        return false;
    }
    mapping.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     rowBytes * header.biHeight, nullptr));
    if (!mapping)
        return false;
    const BITMAPINFO info{header, {}};
    bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, mapping.Get(), 0));
    return static_cast<bool>(bitmap);
}
