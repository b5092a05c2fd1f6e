#include "automation_bridge/helpers/image_pixels.h"

#include <algorithm>
#include <concepts>
#include <cstring>

namespace {

constexpr std::size_t RgbBytes = RgbDepth / 8;
constexpr std::size_t WordBytes = WordDepth / 8;
constexpr std::int32_t FullAlphaDepth = 8;
constexpr std::uint32_t AlphaMask = 0xFF000000;

template <std::same_as<HRESULT> Result>
void RequireImage(Result result) {
    if (FAILED(result))
        RaiseError(ErrImageUnavailable, result);
}

// Of every pixel of a row. Four at a time, since most images without alpha are searched to the end.
std::uint32_t UnionOfPixels(const std::uint8_t* row, std::size_t width) {
    using Four = std::uint32_t __attribute__((vector_size(4 * WordBytes)));
    Four all{};
    const std::size_t bytes = width * WordBytes;
    const std::size_t whole = bytes - bytes % sizeof all;
    std::memcpy(&all, row + whole, bytes - whole);
    for (std::size_t at = 0; at < whole; at += sizeof all) {
        Four next;
        std::memcpy(&next, row + at, sizeof next);
        all |= next;
    }
    return all[0] | all[1] | all[2] | all[3];
}

}  // namespace

void CopyRows(PixelView from, PixelCanvas to) {
    const std::size_t bytes = std::min(from.RowBytes(), to.RowBytes());
    for (std::int32_t y = 0; y < std::min(from.height, to.height); ++y)
        std::memcpy(to.Row(y), from.Row(y), bytes);
}

void WidenRows(PixelView from, PixelCanvas to) {
    const std::size_t width = std::min<std::size_t>(from.width, to.RowBytes() / WordBytes);
    for (std::int32_t y = 0; y < std::min(from.height, to.height); ++y) {
        const std::uint8_t* source = from.Row(y);
        std::uint8_t* target = to.Row(y);
        for (std::size_t x = 0; x < width; ++x, source += RgbBytes, target += WordBytes) {
            std::memcpy(target, source, RgbBytes);
            target[RgbBytes] = 0;
        }
    }
}

std::int32_t AlphaDepthOf(PixelView pixels) {
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        if (UnionOfPixels(pixels.Row(y), pixels.width) & AlphaMask)
            return FullAlphaDepth;
    }
    return 0;
}

void CImageService::MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth,
                              std::int32_t alphaDepth, CValueHolder& image) const {
    RequireImage(image.TryMake([&](HostValue* made) {
        return Service().MakeImage(width, height, depth, alphaDepth, 0, made);
    }));
}

std::optional<ImageInfo> CImageService::TryDescribe(const HostValue& image) const {
    ImageInfo info{};
    return SUCCEEDED(Service().DescribeImage(&image, &info)) ? std::optional(info) : std::nullopt;
}

ImageInfo CImageService::Describe(const HostValue& image) const {
    ImageInfo info{};
    RequireImage(Service().DescribeImage(&image, &info));
    return info;
}

IHostImages& CImageService::Service() const {
    RequireImage(hostImages ? S_OK : E_NOINTERFACE);
    return *hostImages;
}

CImageLock::CImageLock(const CImageService& images, const HostValue& image)
    : hostImages(images.Service()), image(image), info(images.Describe(image)) {
    RequireImage(hostImages.OpenPixels(&this->image, &lock));
}
