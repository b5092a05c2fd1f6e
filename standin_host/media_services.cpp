// The services for values that hold a record, media or pixels.

#include <cstring>

#include "host/value_services.h"
#include "standin_host/cells.h"
#include "standin_host/service.h"

namespace standin {
namespace {

// The kind is checked before the bytes are handed out, so a value of another kind ends in
// HostErrBadValue and never reaches a copy.
std::string BytesOf(const HostValue& raw, HostValueType kind) {
    const Value value = Value::Share(raw);
    return value.kind() == kind ? value.bytes() : throw ScriptError(HostErrBadValue);
}

// Copies the front of a value's bytes over a plain record. The length is not looked at: the kind
// has to guarantee at least as many bytes as the record has, so a new caller must pair the two
// correctly. The check throws before the copy starts, which leaves the record untouched on a wrong
// kind.
template <class Record>
HRESULT ServeRecord(const char* operation, const HostValue& value, HostValueType kind,
                    Record* record) {
    return Serve(operation,
                 [&] { std::memcpy(record, BytesOf(value, kind).data(), sizeof *record); });
}

class MediaService final : public Service<IHostMedia> {
public:
    MediaService() : Service("IHostMedia") {}

    HRESULT __stdcall MediaToHandle(const HostValue* media, HostHandle* handle) override {
        // The handle holds a copy, so what the library writes there does not reach the value. It
        // counts as lent until it is disposed of or turned back into a value.
        return Serve(__func__, [&] { *handle = LendHandle(BytesOf(*media, HostValueMedia)); });
    }
    HRESULT __stdcall HandleToMedia(HostHandle handle, HostValue* media) override {
        // This uses the handle up: its bytes are copied out and its memory is taken back, so the
        // library must neither use nor dispose of it afterwards.
        return ServeNew(__func__, media, [&] { return Media(TakeOverHandle(handle)); });
    }
    HRESULT __stdcall PictureToHandle(const HostValue* picture, HostHandle* handle) override {
        return Serve(__func__, [&] { *handle = LendHandle(BytesOf(*picture, HostValuePicture)); });
    }
    HRESULT __stdcall HandleToPicture(HostHandle handle, HostValue* picture) override {
        return ServeNew(__func__, picture, [&] { return Picture(TakeOverHandle(handle)); });
    }
};

class Colors final : public Service<IHostColors> {
public:
    Colors() : Service("IHostColors") {}

    HRESULT __stdcall ColorToRecord(const HostValue* color, ColorRecord* record) override {
        return ServeRecord(__func__, *color, HostValueColor, record);
    }
    HRESULT __stdcall RecordToColor(const ColorRecord* record, HostValue* color) override {
        return ServeNew(__func__, color, [&] { return RecordValue(HostValueColor, *record); });
    }
    HRESULT __stdcall ColorToRGB(std::uint32_t firstRecordWord, ColorRecord* rgb) override {
        // Only the lowest byte counts, and it becomes all three channels: 0x00000280 gives 0x80
        // and so the grey 128, 128, 128.
        const auto index = static_cast<std::uint8_t>(firstRecordWord);
        return Serve(__func__, [&] { *rgb = {{index, index, index}, ColorModelRGB, 0}; });
    }
};

class Dates final : public Service<IHostDates> {
public:
    Dates() : Service("IHostDates") {}

    HRESULT __stdcall SecondsToDate(std::int64_t seconds, HostValue* date) override {
        return ServeNew(__func__, date, [&] { return Date(seconds); });
    }
    HRESULT __stdcall DateToSeconds(const HostValue* date, std::int64_t* seconds) override {
        // The first eight bytes of a date are read as the count of seconds, so the general record
        // copy serves here too.
        return ServeRecord(__func__, *date, HostValueDate, seconds);
    }
};

class Values3D final : public Service<IHost3DValues> {
public:
    Values3D() : Service("IHost3DValues") {}

    HRESULT __stdcall VectorToRecord(const HostValue* vector, VectorRecord* record) override {
        return ServeRecord(__func__, *vector, HostValueVector, record);
    }
    HRESULT __stdcall RecordToVector(const VectorRecord* record, HostValue* vector) override {
        return ServeNew(__func__, vector, [&] { return Vector(*record); });
    }
    HRESULT __stdcall TransformToRecord(const HostValue* transform,
                                        TransformRecord* record) override {
        return ServeRecord(__func__, *transform, HostValueTransform, record);
    }
    HRESULT __stdcall RecordToTransform(const TransformRecord* record,
                                        HostValue* transform) override {
        return ServeNew(__func__, transform, [&] { return Transform(*record); });
    }
};

class Images final : public Service<IHostImages> {
public:
    Images() : Service("IHostImages") {}

    HRESULT __stdcall MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth,
                                std::int32_t alphaDepth, ReservedWord, HostValue* image) override {
        return ServeNew(__func__, image,
                        [&] { return Image(width, height, depth, {}, alphaDepth); });
    }
    HRESULT __stdcall OpenPixels(const HostValue* image, PixelLock* lock) override {
        return Serve(__func__, [&] {
            // The pointer leads into the image's own pixels and not to a copy. It outlives this
            // call only because the caller still holds the image, which must stay alive until the
            // pixels are closed.
            const ImageCell& cell = Value::Share(*image).As<ImageCell>(HostErrImageExpected);
            lock->pixels = reinterpret_cast<std::uint8_t*>(cell.pixels.Bytes().data());
            // Counted last, so that a value that is no image leaves the account as it was.
            pixelLocks.Lend();
        });
    }
    HRESULT __stdcall ClosePixels(const HostValue* image) override {
        return Serve(__func__, [&] {
            // Called only for its check: a value that is no image throws here, before the account
            // is touched.
            Value::Share(*image).As<ImageCell>(HostErrImageExpected);
            // The result can be dropped, since closing more often than opening has then been
            // entered as a fault already. The account holds one count for all images together.
            pixelLocks.Return();
        });
    }
    HRESULT __stdcall DescribeImage(const HostValue* image, ImageInfo* info) override {
        return Serve(__func__, [&] { *info = Value::Share(*image).imageInfo(); });
    }

private:
    // The reference stays good for the life of the service, as settling the ledger sets accounts
    // to zero but does not remove them.
    Ledger::Account& pixelLocks = Ledger::Get()["pixel locks"];
};

}  // namespace

// The list takes ownership of the services. The media service looks up the handles only when it is
// called, so it needs none while it is being made.
void AddMediaServices(Services& services) {
    services.push_back(std::make_unique<MediaService>());
    services.push_back(std::make_unique<Colors>());
    services.push_back(std::make_unique<Dates>());
    services.push_back(std::make_unique<Values3D>());
    services.push_back(std::make_unique<Images>());
}

}  // namespace standin
