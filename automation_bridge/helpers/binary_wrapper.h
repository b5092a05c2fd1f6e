#pragma once

#include "automation_bridge/helpers/binary_stream.h"
#include "automation_bridge/helpers/image_pixels.h"
#include "automation_bridge/wrapper/smart_wrapper.h"

// A buffer of bytes: how byte arrays, and texts that must not be converted, cross to COM and back.
// Indexes count from 1.
class CBinaryWrapper final : public CSmartWrapper {
public:
    explicit CBinaryWrapper(InstanceHeader& instance)
        : CSmartWrapper(instance), hostImages(hostCallback) {}

    static constexpr WrapperKind GetKind() { return WrapperKind::Binary; }

private:
    // binary_wrapper.cpp
    void Attach(void* payload) override;
    CVariant GetVariant() override;
    CXString GetDisplayText() override;
    void GetPropertyNames(CGrowArray<HostSymbol>& names) const override;
    bool CallClassMethod(CRequest& request) override;
    bool GetClassProperty(CRequest& request) override;
    bool SetClassProperty(CRequest& request) override;
    void Interface(CRequest& request);
    void GetValue(CRequest& request);
    void SetValue(CRequest& request);
    void GetContentsType(CRequest& request);
    void SetContentsType(CRequest& request);

    // binary_elements.cpp
    std::optional<std::int32_t> CountItems(SymbolId property) override;
    bool GetElements(CRequest& request);
    bool SetElement(CRequest& request);
    std::int32_t ExpectOffset(const CValueRef& index, std::int32_t elementSize = 1) const;
    void Clear(CRequest& request);
    void Resize(CRequest& request);
    void Allocate(CRequest& request);
    void Count(CRequest& request);
    void GetAt(CRequest& request);
    void SetAt(CRequest& request);

    // binary_text.cpp
    void GetString(CRequest& request);
    void SetString(CRequest& request);
    void GetHexString(CRequest& request);
    void SetHexString(CRequest& request);
    void SearchReplace(CRequest& request);
    void FindEitherWay(CRequest& request);
    void ChangeCase(CRequest& request);
    bool IsRecodedForLingo() const;

    // binary_files.cpp
    void ReadFromFile(CRequest& request);
    void WriteToFile(CRequest& request);
    void AppendToFile(CRequest& request);

    // binary_media.cpp
    void MakeImageFromRGB(CRequest& request);
    void GetRGBFromImage(CRequest& request);
    void GetMediaOrPicture(CRequest& request);
    void SetMedia(CRequest& request);
    void SetPicture(CRequest& request);
    void ReadMemberMedia(const CValueRef& member, OwnedHandle& media) const;
    void TakeBytesOf(OwnedHandle& handle);

    CBinaryStream buffer;
    ContentsType contentsType = ContentsType::Binary;
    CImageService hostImages;
};
