// The Image wrapper, with bitmaps and pictures of Windows' own making.

#include <windows.h>

#include <olectl.h>

#include <memory>

#include "tests/automation_bridge/helper_movie.h"

namespace {

constexpr int WordDepth = 32;
constexpr int HimetricPerInch = 2540;

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// The rows are padded to 32 bits. The first is the bottom one, unless the height is negative.
Bitmap DibSection(LONG width, LONG height, WORD depth, std::string_view rows,
                  std::vector<DWORD> masks = {}) {
    constexpr DWORD Black = 0, White = 0xFFFFFF;
    struct {
        BITMAPINFOHEADER header;
        DWORD paletteOrMasks[256];
    } format{{sizeof format.header, width, height, 1, depth, BI_RGB, 0, 0, 0, 0, 0},
             {Black, White}};
    format.header.biCompression = masks.empty() ? BI_RGB : BI_BITFIELDS;
    std::ranges::copy(masks, format.paletteOrMasks);
    void* bits = nullptr;
    Bitmap section(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS,
                                    &bits, nullptr, 0));
    REQUIRE(bits);
    rows.copy(static_cast<char*>(bits), rows.size());
    return section;
}

Value HandleOf(const void* handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

bool Lives(HGDIOBJ object) {
    return GetObjectType(object) != 0;
}

// No two alike, and none with a top byte.
std::string OpaquePixels(int count) {
    std::string pixels;
    for (char i = 0; i < count; ++i)
        pixels += {i, static_cast<char>(~i), static_cast<char>(i * 3), 0};
    return pixels;
}

// An inch square, white with a black corner.
InterfacePtr<IPicture> MetafilePicture() {
    constexpr int Side = HimetricPerInch;
    const HDC recorder = CreateMetaFileA(nullptr);
    PatBlt(recorder, 0, 0, Side, Side, WHITENESS);
    PatBlt(recorder, 0, 0, Side / 2, Side / 4, BLACKNESS);
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_METAFILE;
    description.wmf = {CloseMetaFile(recorder), Side, Side};
    InterfacePtr<IPicture> picture;
    REQUIRE(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, picture.ReceiveUntyped()) ==
            S_OK);
    return picture;
}

// Fails the test if a bitmap, a device context or a file mapping of the library's outlives it.
struct ImageMovie : HelperMovie {
    ~ImageMovie() {
        CHECK(borrowedContexts == 0);
        CHECK(std::ranges::count_if(made, Lives) == 0);
        for (DWORD flags; const HANDLE mapping : mappings)
            CHECK(!GetHandleInformation(mapping, &flags));
    }

    template <class Handle>
    static Handle Note(std::vector<void*>& handles, Handle handle) {
        handles.push_back(handle);
        return handle;
    }

    Value held() const { return image.get("Image"); }

    const Value image = wrapper("Image");
    int borrowedContexts = 0;
    std::vector<void*> made, mappings;
    bool refusesSections = false;

    const PATCH_OF(GetDC) getDC{library.Module(), [this](HWND window) {
                                    ++borrowedContexts;
                                    return GetDC(window);
                                }};
    const PATCH_OF(ReleaseDC) releaseDC{library.Module(), [this](auto... args) {
                                            --borrowedContexts;
                                            return ReleaseDC(args...);
                                        }};
    const PATCH_OF(CreateCompatibleDC) createDC{
        library.Module(), [this](HDC like) { return Note(made, CreateCompatibleDC(like)); }};
    const PATCH_OF(CreateBitmap) createBitmap{
        library.Module(), [this](auto... args) { return Note(made, CreateBitmap(args...)); }};
    const PATCH_OF(CreateDIBSection) createSection{
        library.Module(), [this](auto... args) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return refusesSections ? nullptr : Note(made, CreateDIBSection(args...));
        }};
    const PATCH_OF(CreateFileMappingA) createMapping{
        library.Module(),
        [this](auto... args) { return Note(mappings, CreateFileMappingA(args...)); }};
};

}  // namespace

TEST_CASE_FIXTURE(ImageMovie, "an Image wrapper holds one image, or none") {
    const auto checkEmpty = [&] {
        CHECK(held().isVoid());
        CHECK(image.get("Width") == 0);
        CHECK(image.get("StdOlePicture").isVoid());
        CHECK(image.display() == "< Tamberlo, <Null image> >");
        CHECK(toCom(image).scode == DISP_E_PARAMNOTFOUND);
        CHECK(FailureOf(image) == NoFailure);
    };
    checkEmpty();
    CHECK(ListsProperties(image, {"Width", "Height", "Depth"}));

    const Value original = Image(6, 4, 32, {}, 8);
    image.set("Image", original);
    CHECK(held().Raw() == original.Raw());
    CHECK(image.display() == "< Tamberlo, Image: 6x4x32 >");
    CHECK(List(image.get("Width"), image.get("Height"), image.get("Depth"),
               image.get("AlphaDepth")) == List(6, 4, 32, 8));
    CHECK(CODE_OF(image.get("Width", {1})) == HostErrPropertyNotFound);
    CHECK(CODE_OF(image.set("Width", 1)) == HostErrPropertyNotFound);
    image.set("Image", Value());
    checkEmpty();

    for (const char* property : {"Image", "StdOlePicture"}) {
        for (const Value& wrong : {Value(1), create(), binary(), ScriptObject()}) {
            image.set("Image", original);
            CHECK(CODE_OF(image.set(property, wrong)) == HostErrBadValue);
            checkEmpty();
        }
    }
}

TEST_CASE_FIXTURE(ImageMovie, "a DIB section's rows are matched one by one, the right way up") {
    profile.imageRowAlignment = 16;
    const struct {
        int width, depth;
        const char *bottom, *top, *imageBottom;
        int alphaDepth;
        std::vector<DWORD> masks;
    } cases[] = {
        {8, 1, "A5000000", "3C000000", "A5", 0, {}},
        {2, 4, "1F000000", "E2000000", "1F", 0, {}},
        {3, 8, "0102FF00", "04050600", "0102FF", 0, {}},
        {1, 16, "347F0000", "56120000", "347F", 0, {}},
        {1, 16, "34FF0000", "56120000", "34FF", 0, {0xF800, 0x07E0, 0x001F}},
        {2, 24, "010203 040506 EEEE", "070809 0A0B0C EEEE", "01020300 04050600", 0, {}},
        {1, 32, "01020300", "04050600", "01020300", 0, {}},
        {1, 32, "01020300", "04050601", "01020300", 8, {}},
    };
    for (const auto& row : cases) {
        CAPTURE(row.depth);
        const std::string bottom = FromHex(row.bottom), top = FromHex(row.top);
        const Bitmap bottomUp = DibSection(row.width, 2, row.depth, bottom + top, row.masks);
        const Bitmap topDown = DibSection(row.width, -2, row.depth, top + bottom, row.masks);
        for (const HBITMAP section : {bottomUp.get(), topDown.get()}) {
            image.call("InitFromHBitmap", HandleOf(section));
            REQUIRE(FailureOf(image) == NoFailure);
            const ImageInfo info = held().imageInfo();
            CHECK(List(info.width, info.height, info.depth, info.alphaDepth) ==
                  List(row.width, 2, row.depth, row.alphaDepth));
            CHECK(held().bytes().starts_with(FromHex(row.imageBottom)));
            CHECK(held().bytes()[info.rowBytes] == top.front());
        }
    }
}

TEST_CASE_FIXTURE(ImageMovie, "a bitmap is deleted when asked, and unasked if device-dependent") {
    const struct {
        bool isSection;
        Value release;
        bool survives;
    } cases[] = {{false, {}, false}, {false, 0, true}, {false, 1, false},
                 {true, {}, true},   {true, 0, true},  {true, 1, false}};
    const std::string pixels = OpaquePixels(3);
    for (const auto& row : cases) {
        const HBITMAP bitmap = row.isSection ? DibSection(3, 1, WordDepth, pixels).release()
                                             : CreateBitmap(3, 1, 1, WordDepth, pixels.data());
        image.call("InitFromHBitmap", HandleOf(bitmap), row.release);
        CHECK(held().bytes() == pixels);
        CHECK(Lives(bitmap) == row.survives);
        DeleteObject(bitmap);
    }
}

TEST_CASE_FIXTURE(ImageMovie, "a bitmap that cannot be taken is recorded") {
    CheckRefusals(image, {{"InitFromHBitmap", {}, HostErrArgCount + 1},
                          {"InitFromHBitmap", {1, 1, 1}, HostErrArgCount + 2},
                          {"InitFromHBitmap", {"1"}, HostErrIntegerExpected},
                          {"InitFromHBitmap", {1, "1"}, HostErrIntegerExpected}});
    image.set("Image", Image(1, 1, 8));
    const Bitmap bitmap(CreateBitmap(1, 1, 1, WordDepth, nullptr));
    const auto outcome = [&](HGDIOBJ handle, int release = 0) {
        image.call("InitFromHBitmap", HandleOf(handle), release);
        return RecordedBy(image);
    };

    SUBCASE("another kind of handle, which is left alone") {
        const HBRUSH brush = CreateSolidBrush(0);
        CHECK(outcome(brush, 1) == NotABitmap);
        CHECK(Lives(brush));
        DeleteObject(brush);
    }
    SUBCASE("two bits a pixel") {
        const auto patch =
            PATCH_IMPORT(library.Module(), GetObjectA, [](HANDLE handle, int size, void* record) {
                const int filled = GetObjectA(handle, size, record);
                if (record)
                    static_cast<BITMAP*>(record)->bmBitsPixel = 2;
                return filled;
            });
        CHECK(outcome(bitmap.get()) == BitmapUnsupported);
    }
    SUBCASE("unreadable pixels") {
        const auto patch = PATCH_IMPORT(library.Module(), GetDIBits, Failing(0, ERROR_BUSY));
        CHECK(outcome(bitmap.get()) == ERROR_BUSY);
    }
    SUBCASE("no image") {
        Refuse("MakeImage");
        CHECK(outcome(bitmap.get()) == ImageUnavailable);
    }
    CHECK(held().isVoid());
}

TEST_CASE_FIXTURE(ImageMovie, "an image keeps its pixels through a picture, at any width") {
    constexpr int Height = 3;
    const Value copy = wrapper("Image");
    for (const int depth : {24, 32}) {
        for (const int width : {1, 2, 3, 5, 17}) {
            const std::string pixels = OpaquePixels(width * Height);
            image.set("Image", Image(width, Height, depth, pixels));
            for (const Value& picture :
                 {image.get("StdOlePicture"), image, fromCom(toCom(image))}) {
                copy.set("StdOlePicture", picture);
                CHECK(copy.get("Width") == width);
                CHECK(copy.get("Image").bytes() == pixels);
            }
        }
    }
}

TEST_CASE_FIXTURE(ImageMovie,
                  "a picture's bitmap has the top row first, without the host's padding") {
    profile.imageRowAlignment = 8;
    const std::tuple<int, int, const char*> cases[] = {{2, 8, "0506 0102"},
                                                       {1, 32, "05060708 01020304"}};
    for (const auto& [width, depth, expected] : cases) {
        image.set("Image", Image(width, 2, depth, FromHex("01020304 EEEEEEEE 05060708 EEEEEEEE")));
        const Variant picture = toCom(image);
        REQUIRE(picture.vt == VT_DISPATCH);
        std::string bits(FromHex(expected).size(), '\0');
        GetBitmapBits(static_cast<HBITMAP>(made.back()), bits.size(), bits.data());
        CHECK(bits == FromHex(expected));
    }
}

TEST_CASE_FIXTURE(ImageMovie, "a picture that cannot be made leaves no bitmap") {
    image.set("Image", Image(1, 1, 32));
    {
        const auto patch = PATCH_IMPORT(library.Module(), OleCreatePictureIndirect,
                                        [](auto...) { return E_OUTOFMEMORY; });
        CHECK(image.get("StdOlePicture").isVoid());
        CHECK(FailureOf(image) == NoFailure);
        CHECK(toCom(image).scode == DISP_E_PARAMNOTFOUND);
    }
    Refuse("OpenPixels");
    CHECK(image.get("StdOlePicture").isVoid());
    CHECK(RecordedBy(image) == ImageUnavailable);

    image.set("Image", Image(8, 1, 2));
    CHECK(image.get("StdOlePicture").isVoid());
    CHECK(RecordedBy(image) == BitmapUnsupported);
}

TEST_CASE_FIXTURE(ImageMovie, "a picture whose wrapper cannot be made is recorded") {
    image.set("Image", Image(1, 1, 32));
    Refuse("CreateHostObject");
    CHECK(image.get("StdOlePicture").isVoid());
    CHECK(RecordedBy(image) == WrapperNotMade);
    CHECK(FailureOf(image).text.find("Object") != std::string::npos);
}

TEST_CASE_FIXTURE(ImageMovie, "a metafile is drawn at the screen's resolution") {
    const InterfacePtr<IPicture> picture = MetafilePicture();
    const Value pictureValue = fromCom(Unknown(picture.Get()));
    image.set("StdOlePicture", pictureValue);
    REQUIRE(FailureOf(image) == NoFailure);

    // Systems differ in how they draw it, so the picture itself says what to expect.
    SIZE himetric{};
    picture->get_Width(&himetric.cx);
    picture->get_Height(&himetric.cy);
    const HDC context = CreateCompatibleDC(nullptr);
    const int width = MulDiv(GetDeviceCaps(context, LOGPIXELSX), himetric.cx, HimetricPerInch);
    const int height = MulDiv(GetDeviceCaps(context, LOGPIXELSY), himetric.cy, HimetricPerInch);
    const Bitmap topDown = DibSection(width, -height, WordDepth, {});
    SelectObject(context, topDown.get());
    picture->Render(context, 0, 0, width, height, 0, 0, himetric.cx, himetric.cy, nullptr);
    DeleteDC(context);
    BITMAP drawn{};
    GetObjectA(topDown.get(), sizeof drawn, &drawn);
    const std::string expected(static_cast<char*>(drawn.bmBits), drawn.bmWidthBytes * height);

    // The corner shows, so the wrong way up cannot pass.
    const auto row = [&](int y) { return expected.substr(y * drawn.bmWidthBytes, width); };
    CHECK((row(height / 8) != row(height - 1 - height / 8)));
    CHECK(image.get("Width") == width);
    CHECK(image.get("Depth") == WordDepth);
    CHECK((held().bytes() == expected));

    refusesSections = true;
    image.set("StdOlePicture", pictureValue);
    CHECK(RecordedBy(image) == ERROR_NOT_ENOUGH_MEMORY);
    CHECK(held().isVoid());
}

TEST_CASE_FIXTURE(ImageMovie, "a picture without a size gives no image and no failure") {
    InterfacePtr<IPicture> empty;
    REQUIRE(OleCreatePictureIndirect(nullptr, IID_IPicture, TRUE, empty.ReceiveUntyped()) == S_OK);
    image.set("Image", Image(1, 1, 8));
    image.set("StdOlePicture", fromCom(Unknown(empty.Get())));
    CHECK(FailureOf(image) == NoFailure);
    CHECK(held().isVoid());
}

TEST_CASE_FIXTURE(ImageMovie, "a host without images is recorded") {
    Withhold<IHostImages>();
    const Value without = wrapper("Image");
    without.set("Image", Image(1, 1, 8));
    CHECK(RecordedBy(without) == ImageUnavailable);
    without.call("InitFromHBitmap", HandleOf(DibSection(1, 1, WordDepth, {}).get()));
    CHECK(RecordedBy(without) == ImageUnavailable);
    without.set("StdOlePicture", fromCom(Unknown(MetafilePicture().Get())));
    CHECK(RecordedBy(without) == ImageUnavailable);
}
