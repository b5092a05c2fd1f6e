/*
 * Declares the wrapper whose handlers share one image holder and one image service. The overrides
 * receive a request and choose a handler, which reads the arguments or the value from that request
 * and writes its result there.
 */
#pragma once

#include "automation_bridge/helpers/image_pixels.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// Holds one Lingo image, and converts it to and from GDI bitmaps and OLE pictures.
class CImageWrapper final : public CSmartWrapper {
public:
    // The base class is built first, and the holder and the service are then made from what it
    // provides.
    explicit CImageWrapper(InstanceHeader& instance)
        : CSmartWrapper(instance), image(NewValue()), hostImages(hostCallback) {}

    static constexpr WrapperKind GetKind() { return WrapperKind::Image; }

private:
    // The payload is ignored: an image arrives later, through Image, StdOlePicture or
    // InitFromHBitmap.
    void Attach(void*) override {}
    CVariant GetVariant() override;
    CXString GetDisplayText() override;
    void GetPropertyNames(CGrowArray<HostSymbol>& names) const override;
    bool CallClassMethod(CRequest& request) override;
    bool GetClassProperty(CRequest& request) override;
    bool SetClassProperty(CRequest& request) override;

    void Interface(CRequest& request);
    void InitFromHBitmap(CRequest& request);
    void GetImage(CRequest& request);
    void SetImage(CRequest& request);
    template <std::int32_t ImageInfo::*Measure>
    void GetMeasure(CRequest& request);
    void GetStdOlePicture(CRequest& request);
    void SetStdOlePicture(CRequest& request);

    std::optional<ImageInfo> Describe() const;
    template <class Picture>
    ComPtr<Picture> MakePicture() const;

    CValueHolder image;
    CImageService hostImages;
};
