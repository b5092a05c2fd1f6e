#include "automation_bridge/helpers/bitmaps.h"

#include <olectl.h>

#include <algorithm>
#include <tuple>

#include "automation_bridge/base/dib_section.h"
#include "automation_bridge/base/gdi.h"
#include "automation_bridge/base/grow_array.h"

namespace {

constexpr int BitmapDepths[] = {1, 4, 8, 16, RgbDepth, WordDepth};
constexpr int HimetricPerInch = 2540;
constexpr int LargestPalette = 256;

// GDI has no bitmap of any other depth, and would take the rows for those of the next higher one.
void RequireBitmapDepth(int depth) {
    if (std::ranges::count(BitmapDepths, depth) == 0)
        RaiseError(ErrBitmapUnsupported);
}

// Owns rows of pixels, which start as zeros.
class CPixelBuffer {
public:
    CPixelBuffer(std::int64_t rowBytes, std::int32_t width, std::int32_t height) {
        bytes.SetSize(rowBytes * height);
        canvas = {bytes.data(), static_cast<std::ptrdiff_t>(rowBytes), width, height};
    }
    CPixelBuffer(CPixelBuffer&&) = default;

    PixelCanvas Pixels() const { return canvas; }

private:
    CGrowArray<std::uint8_t> bytes;
    PixelCanvas canvas;
};

DIBSECTION DescribeBitmap(HBITMAP bitmap) {
    if (GetObjectType(bitmap) != OBJ_BITMAP)
        RaiseError(ErrNotABitmap);
    const int recordSize = GetObjectA(bitmap, 0, nullptr);
    if (recordSize != 0 && recordSize != sizeof(BITMAP))
        RaiseError(ErrBitmapUnsupported);
    // Of a device-dependent bitmap only the BITMAP at the start is filled.
    DIBSECTION description{};
    if (recordSize == 0 || GetObjectA(bitmap, sizeof description, &description) == 0)
        ThrowLastError();
    return description;
}

// A DIB section is read this way too, because GDI does not tell which way up its own bits lie. At
// the bitmap's own depth and masks, the pixel values come unchanged.
CPixelBuffer ReadBitmapBits(HBITMAP bitmap, const DIBSECTION& description, int depth) {
    const BITMAP& shape = description.dsBm;
    struct {
        BITMAPINFOHEADER header;
        DWORD paletteOrMasks[LargestPalette];
    } format{DibHeader(shape.bmWidth, shape.bmHeight, depth), {}};
    if (description.dsBmih.biCompression == BI_BITFIELDS) {
        format.header.biCompression = BI_BITFIELDS;
        std::ranges::copy(description.dsBitfields, format.paletteOrMasks);
    }

    CPixelBuffer buffer(DibRowBytes(shape.bmWidth, depth), shape.bmWidth, shape.bmHeight);
    const LentScreenDC screen(GetDC(nullptr));
    if (GetDIBits(screen.Get(), bitmap, 0, shape.bmHeight, buffer.Pixels().first,
                  reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS) == 0)
        ThrowLastError();
    return buffer;
}

// LOGPIXELSX or LOGPIXELSY.
int HimetricToPixels(int axis, LONG length) {
    return MulDiv(GetDeviceCaps(LentScreenDC(GetDC(nullptr)).Get(), axis), length, HimetricPerInch);
}

// Given a positive source height, a picture draws itself upside down.
void RenderPicture(const CImageService& images, const ComPtr<IPicture>& picture, SIZE himetric,
                   SIZE size, CValueHolder& image) {
    CDibSection canvas;
    ThrowLastErrorIfFalse(canvas.Create(DibHeader(size.cx, size.cy, WordDepth)));
    ThrowIfFailed(CallServer(picture, &IPicture::Render, CMemoryDC(canvas.Bitmap()).Get(), 0, 0,
                             size.cx, size.cy, 0, 0, himetric.cx, himetric.cy, nullptr));
    GdiFlush();

    const auto rowBytes = static_cast<std::ptrdiff_t>(DibRowBytes(size.cx, WordDepth));
    const PixelView drawn{canvas.Bits(), rowBytes, size.cx, size.cy};
    images.MakeImage(size.cx, size.cy, WordDepth, 0, image);
    CopyRows(drawn.UpsideDown(), CImageLock(images, image.Get()).Pixels());
}

}  // namespace

void HBitmapToImage(const CImageService& images, HBITMAP bitmap, bool release,
                    CValueHolder& image) {
    const DIBSECTION description = DescribeBitmap(bitmap);
    const OwnedBitmap released(release && !description.dsBm.bmBits ? bitmap : nullptr);
    const int depth = description.dsBm.bmBitsPixel;
    RequireBitmapDepth(depth);

    const CPixelBuffer buffer = ReadBitmapBits(bitmap, description, depth);
    const PixelView pixels = buffer.Pixels();
    images.MakeImage(pixels.width, pixels.height, depth,
                     depth == WordDepth ? AlphaDepthOf(pixels) : 0, image);
    (depth == RgbDepth ? WidenRows : CopyRows)(pixels, CImageLock(images, image.Get()).Pixels());
}

OwnedBitmap ImageToHBitmap(const CImageService& images, const HostValue& image) {
    const std::optional info = images.TryDescribe(image);
    if (!info)
        return OwnedBitmap();
    const int depth = info->depth == RgbDepth ? WordDepth : info->depth;
    RequireBitmapDepth(depth);

    // CreateBitmap takes the top row first, and rows padded to 16 bits.
    const std::int64_t rowBytes = (std::int64_t{info->width} * depth + 15) / 16 * 2;
    const CPixelBuffer buffer(rowBytes, info->width, info->height);
    CopyRows(CImageLock(images, image).Pixels(), buffer.Pixels().UpsideDown());
    return OwnedBitmap(CreateBitmap(info->width, info->height, 1, depth, buffer.Pixels().first));
}

void PictureToImage(const CImageService& images, const ComPtr<IPicture>& picture,
                    CValueHolder& image) {
    SIZE himetric{};
    CallServer(picture, &IPicture::get_Width, &himetric.cx);
    CallServer(picture, &IPicture::get_Height, &himetric.cy);
    const SIZE size{HimetricToPixels(LOGPIXELSX, himetric.cx),
                    HimetricToPixels(LOGPIXELSY, himetric.cy)};
    if (size.cx <= 0 || size.cy <= 0)
        return;

    SHORT type = PICTYPE_UNINITIALIZED;
    ThrowIfFailed(CallServer(picture, &IPicture::get_Type, &type));
    if (type != PICTYPE_BITMAP)
        return RenderPicture(images, picture, himetric, size, image);
    OLE_HANDLE bitmap = 0;
    ThrowIfFailed(CallServer(picture, &IPicture::get_Handle, &bitmap));
    HBitmapToImage(images, reinterpret_cast<HBITMAP>(bitmap), false, image);
}

template <class Picture>
ComPtr<Picture> ImageToPicture(const CImageService& images, const HostValue& image) {
    OwnedBitmap bitmap = ImageToHBitmap(images, image);
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap.Get();

    // The picture takes the bitmap over.
    ComPtr<Picture> picture;
    if (bitmap && SUCCEEDED(OleCreatePictureIndirect(&description, picture.InterfaceId(), TRUE,
                                                     picture.ReceiveUntyped())))
        std::ignore = bitmap.Release();
    return picture;
}

template ComPtr<IDispatch> ImageToPicture(const CImageService&, const HostValue&);
template ComPtr<IPictureDisp> ImageToPicture(const CImageService&, const HostValue&);
