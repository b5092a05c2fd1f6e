/*
 * Turns requests on a wrapped image into reads and writes of one stored Lingo image. The class
 * tables pair each symbol with a handler, and Run picks the handler that fills the request. The
 * handlers that set an image empty the holder before they fill it, so a conversion that fails
 * leaves no old image behind. The handlers that read go through Describe or MakePicture, which
 * both treat an empty holder as an ordinary case and not as an error.
 */
#include "automation_bridge/helpers/image_wrapper.h"

#include "automation_bridge/helpers/bitmaps.h"
#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view Subtitle =
    "-- Conversion helper between Lingo Images and HBITMAPs and StdOle.Picture objects\n";

constexpr std::string_view MembersHelp = R"help(-- Supported methods:
InitFromHBitmap( Integer BitmapHandle, Optional Boolean bReleaseBitmap ) -- Inits the wrapped image with the bitmap data
  -- Copies image data from the BitmapHandle into newly created wrapped Lingo Image object
  -- If bReleaseBitmap is missed or VOID then uses best guess whether to release BitmapHandle

-- Supported properties:
Image -- Gets/Sets wrapped image object
Width -- Returns the width of the wrapped image object
Height -- Returns the height of the wrapped image object
Depth -- Returns the bit depth of the wrapped image object
AlphaDepth -- Returns the bit depth of the alpha channel in the wrapped image object
StdOlePicture -- On get access creates StdOle.Picture having the copy of the wrapped image
 -- On set access creates a new wrapped image and copies image data from StdOle.Picture

)help";

}  // namespace

// No value comes back for two reasons: the holder is empty, or the host cannot describe what it
// holds. Callers treat both alike.
std::optional<ImageInfo> CImageWrapper::Describe() const {
    return image.IsEmpty() ? std::nullopt : hostImages.TryDescribe(image.Get());
}

// Picture is the interface the caller wants: IPictureDisp for GetVariant, IDispatch for
// GetStdOlePicture. An empty holder gives a null pointer, which both callers test.
template <class Picture>
ComPtr<Picture> CImageWrapper::MakePicture() const {
    return image.IsEmpty() ? ComPtr<Picture>() : ImageToPicture<Picture>(hostImages, image.Get());
}

// Without a picture the answer is MissingArgVariant and not a variant with a null object in it.
CVariant CImageWrapper::GetVariant() {
    const ComPtr<IPictureDisp> picture = MakePicture<IPictureDisp>();
    return picture ? CVariant(picture.Get()) : CVariant::Adopt(MissingArgVariant);
}

// A 640 by 480 image of 32 bits shows as "Image: 640x480x32".
CXString CImageWrapper::GetDisplayText() {
    const std::optional info = Describe();
    return DisplayText(info ? Format("Image: %dx%dx%d", info->width, info->height, info->depth)
                            : "<Null image>");
}

// This is only the listing. Image, AlphaDepth and StdOlePicture are not added here, though
// GetClassProperty answers them.
void CImageWrapper::GetPropertyNames(CGrowArray<HostSymbol>& names) const {
    CSmartWrapper::GetPropertyNames(names);
    AppendNames(names, {Sym_Width, Sym_Height, Sym_Depth});
}

bool CImageWrapper::CallClassMethod(CRequest& request) {
    static constexpr Member<CImageWrapper> Methods[] = {
        {Sym_Interface, &CImageWrapper::Interface},
        {Sym_InitFromHBitmap, &CImageWrapper::InitFromHBitmap},
    };
    return Run(Methods, request);
}

bool CImageWrapper::GetClassProperty(CRequest& request) {
    static constexpr Member<CImageWrapper> Properties[] = {
        {Sym_Image, &CImageWrapper::GetImage},
        {Sym_Width, &CImageWrapper::GetMeasure<&ImageInfo::width>},
        {Sym_Height, &CImageWrapper::GetMeasure<&ImageInfo::height>},
        {Sym_Depth, &CImageWrapper::GetMeasure<&ImageInfo::depth>},
        {Sym_AlphaDepth, &CImageWrapper::GetMeasure<&ImageInfo::alphaDepth>},
        {Sym_StdOlePicture, &CImageWrapper::GetStdOlePicture},
    };
    // These properties take no index, so a request with one is refused before a handler runs.
    return request.args.Count() == 0 && Run(Properties, request);
}

bool CImageWrapper::SetClassProperty(CRequest& request) {
    static constexpr Member<CImageWrapper> Properties[] = {
        {Sym_Image, &CImageWrapper::SetImage},
        {Sym_StdOlePicture, &CImageWrapper::SetStdOlePicture},
    };
    return request.args.Count() == 0 && Run(Properties, request);
}

void CImageWrapper::Interface(CRequest& request) {
    AnswerHelp(request, HelpHeader("Image", Subtitle), MembersHelp);
}

void CImageWrapper::InitFromHBitmap(CRequest& request) {
    request.args.ExpectCount(1, 2);
    // Both arguments are read before the holder is cleared, so a wrong argument type leaves the
    // current image in place.
    const auto bitmap = reinterpret_cast<HBITMAP>(request.args[0].ExpectInteger());
    const std::optional release = request.args[1].ExpectIntegerOrVoid();
    image.Clear();
    // With the second argument left out, release has no value, the third argument here is true,
    // and this method deletes nothing itself. With 0 it is false and the bitmap stays the
    // caller's. With 1 it is false as well, and the bitmap is deleted when released goes out of
    // scope.
    HBitmapToImage(hostImages, bitmap, !release.has_value(), image);
    // Only now, so that a handle which proved to be something else is left alone.
    const OwnedBitmap released(release.value_or(0) != 0 ? bitmap : nullptr);
}

void CImageWrapper::GetImage(CRequest& request) {
    // An empty holder leaves the result as it came in.
    if (!image.IsEmpty())
        request.result.Share(image.Get());
}

void CImageWrapper::SetImage(CRequest& request) {
    // Clearing comes first, so VOID is the way to empty the wrapper, and a refused value empties
    // it too.
    image.Clear();
    const CValueRef& value = request.value;
    if (value.Is(HostValueVoid))
        return;
    // The type alone is not enough: the host must also be able to describe the image, as the later
    // reads rely on that.
    if (!value.Is(HostValueImage) || !hostImages.TryDescribe(value.Get()))
        throw HostFailure{HostErrBadValue};
    image.Share(value.Get());
}

// One body serves the four numeric properties, each with its own field of ImageInfo. Without an
// image the field comes from a default ImageInfo, so the property still answers with a number.
template <std::int32_t ImageInfo::*Measure>
void CImageWrapper::GetMeasure(CRequest& request) {
    request.result.SetInteger(Describe().value_or(ImageInfo{}).*Measure);
}

void CImageWrapper::GetStdOlePicture(CRequest& request) {
    // The script gets an automation wrapper around the picture's IDispatch. Without an image
    // nothing is made and the result is not touched.
    if (const ComPtr<IDispatch> picture = MakePicture<IDispatch>())
        RequireMade(NewAutomationWrapperValue(*this, picture.Get(), request.result, &settings),
                    Sym_Object);
}

void CImageWrapper::SetStdOlePicture(CRequest& request) {
    image.Clear();
    const ComPtr<IUnknown> object = ExpectComObject(request.value);
    ComPtr<IPicture> picture;
    // Both a null object and an object without IPicture end here, with the holder already empty.
    if (!object || !picture.QueryIfOffered(*object))
        throw HostFailure{HostErrBadValue};
    PictureToImage(hostImages, picture, image);
}
