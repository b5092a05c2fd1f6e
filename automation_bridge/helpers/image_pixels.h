#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "automation_bridge/lingo/value_holder.h"
#include "automation_bridge/lingo/xtra_services.h"

// Rows of pixels in memory, the bottom row first, as in a Lingo image and in a DIB.
template <class Byte>
struct PixelRows {
    Byte* first;
    std::ptrdiff_t step;  // from one row to the next; negative when they lie the other way up
    std::int32_t width;
    std::int32_t height;

    Byte* Row(std::int32_t y) const { return first + y * step; }
    std::size_t RowBytes() const { return step < 0 ? -step : step; }
    PixelRows UpsideDown() const { return {Row(height - 1), -step, width, height}; }
    operator PixelRows<const Byte>() const { return {first, step, width, height}; }
};
using PixelView = PixelRows<const std::uint8_t>;
using PixelCanvas = PixelRows<std::uint8_t>;

// Depths with a meaning of their own. The pixels of a Lingo image are 32-bit words at both.
constexpr std::int32_t RgbDepth = 24;
constexpr std::int32_t WordDepth = 32;

// The two may be padded differently.
void CopyRows(PixelView from, PixelCanvas to);
// From three bytes a pixel to four, of which the last is 0.
void WidenRows(PixelView from, PixelCanvas to);
// 8 when any 32-bit pixel has a top byte, else 0.
std::int32_t AlphaDepthOf(PixelView pixels);

// The host's image service. What it refuses, and its absence, is raised as ErrImageUnavailable.
class CImageService {
public:
    explicit CImageService(IHostCallback& callback) { hostImages.QueryFrom(callback); }

    void MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth,
                   std::int32_t alphaDepth, CValueHolder& image) const;
    // Nothing when the host does not take the value for an image.
    std::optional<ImageInfo> TryDescribe(const HostValue& image) const;
    ImageInfo Describe(const HostValue& image) const;

private:
    friend class CImageLock;

    IHostImages& Service() const;

    InterfacePtr<IHostImages> hostImages;
};

// Holds the lock on an image's pixel memory. The image must outlive it.
class CImageLock {
public:
    CImageLock(const CImageService& images, const HostValue& image);
    CImageLock(const CImageLock&) = delete;
    CImageLock& operator=(const CImageLock&) = delete;
    ~CImageLock() { hostImages.ClosePixels(&image); }

    PixelCanvas Pixels() const { return {lock.pixels, info.rowBytes, info.width, info.height}; }

private:
    IHostImages& hostImages;
    const HostValue image;
    const ImageInfo info;
    PixelLock lock{};
};
