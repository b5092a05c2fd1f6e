// The Binary wrapper's bytes to and from images, media and pictures. The bytes pass unchanged.

#include <algorithm>
#include <climits>

#include "automation_bridge/helpers/binary_wrapper.h"

namespace {

constexpr std::int32_t Depths[] = {1, 2, 4, 8, 16, RgbDepth, WordDepth};

std::int64_t PackedRowBytes(std::int64_t width, std::int32_t depth) {
    return (width * depth + CHAR_BIT - 1) / CHAR_BIT;
}

PixelView RowsIn(std::string_view bytes, std::int64_t rowBytes, std::int32_t width,
                 std::int32_t height) {
    if (rowBytes > std::ssize(bytes) / height)
        RaiseError(ErrTooFewPixels);
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()),
            static_cast<std::ptrdiff_t>(rowBytes), width, height};
}

// Pixel memory as one run of 32-bit words. Any padding that the host has is the buffer's to give,
// as it is in what GetRGBFromImage took.
PixelCanvas WithoutPadding(PixelCanvas pixels) {
    pixels.step = std::min<std::int64_t>(pixels.step, PackedRowBytes(pixels.width, WordDepth));
    return pixels;
}

}  // namespace

void CBinaryWrapper::MakeImageFromRGB(CRequest& request) {
    request.args.ExpectCount(3);
    const std::int32_t width = request.args[0].ExpectInteger();
    const std::int32_t height = request.args[1].ExpectInteger();
    const std::int32_t depth = request.args[2].ExpectInteger();
    if (width < 1 || height < 1 || std::ranges::count(Depths, depth) == 0)
        throw HostFailure{HostErrBadValue};
    if (depth >= RgbDepth) {
        const PixelView packed = RowsIn(buffer.View(), PackedRowBytes(width, depth), width, height);
        const bool hasWords = depth == WordDepth;
        hostImages.MakeImage(width, height, WordDepth, hasWords ? AlphaDepthOf(packed) : 0,
                             request.result);
        const CImageLock lock(hostImages, request.result.Get());
        (hasWords ? CopyRows : WidenRows)(packed, WithoutPadding(lock.Pixels()));
        return;
    }

    // At the lower depths the buffer's rows are padded as the host pads them, so the image comes
    // first.
    CValueHolder image = NewValue();
    hostImages.MakeImage(width, height, depth, 0, image);
    const PixelView padded =
        RowsIn(buffer.View(), hostImages.Describe(image.Get()).rowBytes, width, height);
    CopyRows(padded, CImageLock(hostImages, image.Get()).Pixels());
    request.result.Take(std::move(image));
}

void CBinaryWrapper::GetRGBFromImage(CRequest& request) {
    request.args.ExpectCount(1);
    const CImageLock lock(hostImages,
                          request.args[0].Expect(HostValueImage, HostErrImageExpected).Get());
    const PixelView pixels = lock.Pixels();
    buffer.Assign({reinterpret_cast<const char*>(pixels.first), pixels.RowBytes() * pixels.height});
}

void CBinaryWrapper::GetMediaOrPicture(CRequest& request) {
    if (buffer.IsEmpty())
        return;
    OwnedHandle handle = CopyToHandle(*hostHandles, buffer.View());
    ThrowIfHostFailed(request.result.TryMake([&](HostValue* made) {
        return request.name == Sym_Media ? hostMedia->HandleToMedia(handle.Get(), made)
                                         : hostMedia->HandleToPicture(handle.Get(), made);
    }));
    handle.Detach();
}

void CBinaryWrapper::SetMedia(CRequest& request) {
    OwnedHandle media(*hostHandles);
    if (request.value.Is(HostValueMember)) {
        ReadMemberMedia(request.value, media);
    } else {
        const CValueRef& value = request.value.Expect(HostValueMedia, HostErrBadValue);
        ThrowIfHostFailed(hostMedia->MediaToHandle(value.Address(), media.Receive()));
    }
    TakeBytesOf(media);
}

void CBinaryWrapper::SetPicture(CRequest& request) {
    const CValueRef& value = request.value.Expect(HostValuePicture, HostErrBadValue);
    OwnedHandle picture(*hostHandles);
    ThrowIfHostFailed(hostMedia->PictureToHandle(value.Address(), picture.Receive()));
    TakeBytesOf(picture);
}

void CBinaryWrapper::ReadMemberMedia(const CValueRef& memberValue, OwnedHandle& media) const {
    MemberRef reference{};
    ComPtr<IHostMovie> movie;
    ComPtr<IHostMember> member;
    MediaRequest mediaRequest{};
    ThrowIfHostFailed(hostMemberUtils->ValueToMemberRef(memberValue.Address(), &reference));
    ThrowIfHostFailed(hostRuntime->CurrentMovie(movie.Receive()));
    ThrowIfHostFailed(movie->MemberFromRef(&reference, member.Receive()));
    ThrowIfHostFailed(hostMemberUtils->InitMediaRequest(session->GetSymbol(Sym_Composite),
                                                        session->GetSymbol(Sym_MoaHandle), 0, 0, 0,
                                                        &mediaRequest));
    ThrowIfHostFailed(member->ReadMedia(&mediaRequest));
    *media.Receive() = mediaRequest.media;
}

void CBinaryWrapper::TakeBytesOf(OwnedHandle& handle) {
    const std::optional bytes = handle.LockBytes();
    if (!bytes)
        ThrowOutOfMemory();
    buffer.Assign(*bytes);
}
