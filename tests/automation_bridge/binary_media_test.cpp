// The Binary wrapper's bytes to and from images, media and pictures.

#include "tests/automation_bridge/helper_movie.h"

// Passes pixel memory, media and pictures between a Binary wrapper and a host whose operations can
// be refused by name. MakeImageFromRGB and GetRGBFromImage leave their failures on the wrapper,
// where RecordedBy reads them, but raise an error for wrong arguments. The Media and Picture
// properties raise an error when a host service fails, which CODE_OF catches. The tests fix the
// sizes and the order of the checks as well as the results, because the order decides which
// failure is seen.
TEST_CASE_FIXTURE(HelperMovie, "MakeImageFromRGB makes an image of each depth") {
    // A 24-bit pixel is widened to 32 bits, so 010203 becomes 01020300. At 32 bits the alpha depth
    // is 8 as soon as one pixel has a fourth byte other than zero; the five-pixel rows put it in
    // the last two places, so a scan that stops early fails. Below 24 bits a row fills whole
    // groups of four bytes: 3 pixels of 8 bits take 4. A null `pixels` means the memory equals
    // `given`.
    const struct {
        int width, height, bitsPerPixel;
        const char* given;
        int depth, alphaDepth;
        const char* pixels;
    } cases[] = {
        {2, 2, 24, "010203 040506 070809 0A0B0C", 32, 0, "01020300 04050600 07080900 0A0B0C00"},
        {1, 1, 32, "10203000", 32, 0, "10203000"},
        {1, 2, 32, "10203000 10203040", 32, 8, "10203000 10203040"},
        {5, 1, 32, "00000000 00000000 00000000 00000001 00000000", 32, 8, nullptr},
        {5, 1, 32, "00000000 00000000 00000000 00000000 00000001", 32, 8, nullptr},
        {3, 2, 8, "01020304 05060708", 8, 0, nullptr},
        {1, 2, 16, "01020304 05060708", 16, 0, nullptr},
        {9, 1, 1, "01020304", 1, 0, nullptr},
        {3, 1, 2, "01020304", 2, 0, nullptr},
    };
    for (const auto& row : cases) {
        INFO(std::string(row.given));
        // The four bytes after the pixels must be ignored. If the scan for alpha reached them, the
        // row 10203000 would get an alpha depth of 8.
        const Value bytes = binary(FromHex(row.given) + "\xFF\xFF\xFF\xFF");
        const Value image = bytes.call("MakeImageFromRGB", row.width, row.height, row.bitsPerPixel);
        CHECK(image.imageInfo().depth == row.depth);
        CHECK(image.imageInfo().alphaDepth == row.alphaDepth);
        CHECK(image.bytes() == FromHex(row.pixels ? row.pixels : row.given));

        // One byte less than the pixels need is already too few.
        bytes.call("Resize", FromHex(row.given).size() - 1);
        CHECK(bytes.call("MakeImageFromRGB", row.width, row.height, row.bitsPerPixel).isVoid());
        CHECK(RecordedBy(bytes) == TooFewPixels);
    }
}

TEST_CASE_FIXTURE(HelperMovie, "pixel memory passes as one block, however the host pads its rows") {
    // One 32-bit pixel takes 4 bytes, and rows padded to 8 make two rows 16 bytes, the length of
    // `memory`.
    profile.imageRowAlignment = 8;
    const std::string memory = FromHex("01020300 EEEEEE00 04050600 EEEEEE00");
    // The buffer starts at twice the size, so GetRGBFromImage also has to shrink it.
    const Value bytes = binary(memory + memory);
    bytes.call("GetRGBFromImage", Image(1, 2, 32, memory));
    CHECK(BytesIn(bytes) == memory);
    // Two pixels need 8 bytes, which are copied as one run. The second four, EEEEEE00, therefore
    // land in the padding of the first row and not in the second row.
    CHECK(bytes.call("MakeImageFromRGB", 1, 2, 32).bytes().starts_with(memory.substr(0, 8)));
}

TEST_CASE_FIXTURE(HelperMovie, "an image size that wraps in 32 bits is still too large") {
    // Wrapped to 32 bits, several of these sizes would fit into 64 bytes: 0x8000 * 0x8000 * 4
    // gives 0, 0x40000001 * 4 gives 4, and 0x55555556 * 3 gives 2.
    const Value bytes = binary(std::string(64, 'x'));
    // Below 24 bits the host makes the image first, and it has no room for four gigabytes.
    const struct {
        std::vector<Value> size;
        HRESULT code;
    } cases[] = {{{0x10000, 0x10000, 8}, ImageUnavailable},  {{0x8000, 0x8000, 32}, TooFewPixels},
                 {{0x40000001, 1, 32}, TooFewPixels},        {{0x55555556, 1, 24}, TooFewPixels},
                 {{INT32_MAX, INT32_MAX, 32}, TooFewPixels}, {{INT32_MAX, 1, 1}, TooFewPixels}};
    for (const auto& [size, code] : cases) {
        CHECK(bytes.apply("MakeImageFromRGB", size).isVoid());
        CHECK(RecordedBy(bytes) == code);
    }
}

TEST_CASE_FIXTURE(HelperMovie, "an image that the host refuses is recorded") {
    const Value bytes = binary("12345678");
    for (const char* operation : {"MakeImage", "DescribeImage", "OpenPixels"}) {
        Refuse(operation);
        for (const int depth : {8, 24, 32}) {
            const Value result = bytes.call("MakeImageFromRGB", 1, 1, depth);
            // At 8 bits any refused step gives void. At 24 and 32 bits the image is still returned
            // once it has been made, and only the recorded failure shows that a later step was
            // refused.
            CHECK(result.isVoid() == (depth == 8 || operation == "MakeImage"s));
            CHECK(RecordedBy(bytes) == ImageUnavailable);
        }
        // Each operation is allowed again, so that the next round tests one refusal alone.
        Allow(operation);
    }
    Refuse("OpenPixels");
    bytes.call("GetRGBFromImage", Image(1, 1, 8));
    CHECK(FailureOf(bytes).text.find("80040001") != std::string::npos);
    // A failed GetRGBFromImage leaves the old bytes in place.
    CHECK(BytesIn(bytes) == "12345678");

    Withhold<IHostImages>();
    const Value without = binary("1234");
    without.call("MakeImageFromRGB", 1, 1, 32);
    CHECK(RecordedBy(without) == ImageUnavailable);
    without.call("GetRGBFromImage", Image(1, 1, 8));
    CHECK(RecordedBy(without) == ImageUnavailable);
}

TEST_CASE_FIXTURE(HelperMovie, "below 24 bits the image is made before the buffer is measured") {
    // One byte is too few for 4 by 4 pixels at every depth here. Both failures are thus possible
    // at once, and the recorded one tells which check came first.
    const Value bytes = binary("1");
    Refuse("MakeImage");
    for (const int depth : {1, 2, 4, 8, 16}) {
        CHECK(bytes.call("MakeImageFromRGB", 4, 4, depth).isVoid());
        CHECK(RecordedBy(bytes) == ImageUnavailable);
    }
    for (const int depth : {24, 32}) {
        bytes.call("MakeImageFromRGB", 4, 4, depth);
        CHECK(RecordedBy(bytes) == TooFewPixels);
    }
}

TEST_CASE_FIXTURE(HelperMovie, "the image methods refuse wrong arguments") {
    // The types of all arguments are checked before their ranges: a width of 0 together with the
    // depth "8" reports the string.
    CheckRefusals(binary(), {{"MakeImageFromRGB", {2, 2}, HostErrArgCount + 3},
                             {"MakeImageFromRGB", {0, 2, "8"}, HostErrIntegerExpected},
                             {"MakeImageFromRGB", {0, 5, 8}, HostErrBadValue},
                             {"MakeImageFromRGB", {5, -1, 8}, HostErrBadValue},
                             {"MakeImageFromRGB", {2, 2, 12}, HostErrBadValue},
                             {"GetRGBFromImage", {}, HostErrArgCount + 1},
                             {"GetRGBFromImage", {5}, HostErrImageExpected}});
}

TEST_CASE_FIXTURE(HelperMovie, "media, pictures and cast members pass unchanged") {
    const Value bytes = binary("longer than what follows");
    // Setting Media to a cast member stores that member's media. The zero byte inside must not end
    // it.
    bytes.set("Media", Member("a\0b"s));
    CHECK(bytes.get("Media") == Media("a\0b"s));
    bytes.set("Picture", Picture("picture"));
    CHECK(bytes.get("Picture") == Picture("picture"));
    bytes.set("Media", Media(""));
    CHECK(bytes.get("Count") == 0);

    // Media takes a member but no picture, and Picture takes no member.
    CHECK(CODE_OF(bytes.set("Media", Picture("p"))) == HostErrBadValue);
    CHECK(CODE_OF(bytes.set("Picture", Member("m"))) == HostErrBadValue);
}

TEST_CASE_FIXTURE(HelperMovie, "a media service that fails answers for the property") {
    const Value bytes = binary("kept");
    // These are the host operations behind setting Media from a member, and a refusal of any one
    // gives the same error.
    for (const char* operation : {"CurrentMovie", "MemberFromRef", "ReadMedia"}) {
        Refuse(operation);
        CHECK(CODE_OF(bytes.set("Media", Member("m"))) == HostErrGeneric);
        Allow(operation);
    }
    Refuse("PictureToHandle");
    CHECK(CODE_OF(bytes.set("Picture", Picture("p"))) == HostErrGeneric);
    Refuse("HandleToMedia");
    CHECK(CODE_OF(bytes.get("Media")) == HostErrGeneric);
    // A failed allocation is recorded and gives void, unlike the refused host services above,
    // which raise an error.
    FailAllocation(1);
    CHECK(bytes.get("Picture").isVoid());
    CHECK(RecordedBy(bytes) == ERROR_OUTOFMEMORY);
    CHECK(BytesIn(bytes) == "kept");
}
