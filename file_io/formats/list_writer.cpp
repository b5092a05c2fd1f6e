// Writes the current form of a list file, which list_reader.cpp shows.

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_io/files/settings.h"
#include "file_io/files/whole_files.h"
#include "file_io/formats/encodings.h"
#include "file_io/formats/list_files.h"
#include "file_io/formats/list_names.h"
#include "host/borrowed_text.h"
#include "host/owned_handle.h"

namespace {

constexpr std::size_t SymbolBufferSize = 200;

// The bytes of the file, gathered piece by piece.
class ListOutput {
public:
    explicit ListOutput(const char* key) : cipher(EcbContextFor(key)) {}

    bool IsKeyed() const { return cipher.has_value(); }
    std::size_t StoredLength(std::size_t length) const {
        return cipher ? RoundUpToBlock(length) : length;
    }

    void PutClear(std::string_view piece) { piece.copy(Extend(piece.size()), piece.size()); }

    // With a key, padded and enciphered.
    void Put(std::string_view piece) {
        const std::size_t length = StoredLength(piece.size());
        const std::span stored(Extend(length), length);
        piece.copy(stored.data(), piece.size());
        if (cipher) {
            std::ranges::fill(stored.subspan(piece.size()), '\0');
            cipher->EcbEncryptBuffer(stored);
        }
    }

    std::string_view Bytes() const { return room.Bytes().substr(0, used); }

private:
    static constexpr std::size_t FirstRoom = 16 * 1024;

    char* Extend(std::size_t count) {
        if (count > room.Size() - used) {
            Buffer larger(std::uint64_t{2} * used + count);
            std::memcpy(larger.Data(), room.Data(), used);
            room = std::move(larger);
        }
        return room.Data() + std::exchange(used, used + count);
    }

    OptionalEcbContext cipher;
    Buffer room{FirstRoom};
    std::size_t used = 0;
};

// Walks a list depth-first with a stack of its own, as the host's may be nearly used up.
class ListWriter {
public:
    explicit ListWriter(ListOutput& output) : output(output) {}

    void Write(const HostValue& top) {
        output.Put(BytesOf(ListFileHeader()));
        if (!IsNode(KindOf(top)))
            return;
        LingoValue shared(*host.hostUtilities);
        shared.Share(top);
        WriteItem(std::move(shared));

        while (!openNodes.empty()) {
            Node& node = openNodes.back();
            if (node.written == node.count) {
                openNodes.pop_back();
                continue;
            }
            ++node.written;
            TakeName(node);
            WriteItem(ElementAt(node.list.Get(), node.written));
        }
    }

private:
    struct Node {
        LingoValue list;
        bool hasNames;
        std::int32_t count;
        std::int32_t written = 0;
    };

    void TakeName(const Node& node) {
        keyKind = HostValueVoid;
        keyText = {};
        if (!node.hasNames)
            return;
        LingoValue name(*host.hostUtilities);
        RequireRead(host.hostLists->PropNameAt(node.list.Address(), node.written, name.Receive()));
        keyKind = KindOf(name.Get());
        keyText = KeyTextOf(name.Get(), keyKind, keyTextBuffer);
        Require(output.StoredLength(keyText.size()) <= KeyTextLimit, FileResultWriteFailed);
    }

    void WriteItem(LingoValue item) {
        const HostValue& value = item.Get();
        switch (const HostValueType type = KindOf(value)) {
        case HostValueList:
        case HostValuePropList:
            return OpenNode(type, std::move(item));
        case HostValueInteger:
            return WriteHead(type, ReadValue<std::int32_t>(&IHostUtilities::ReadInteger, value));
        case HostValueSymbol:
            return WriteSymbolItem(value);
        case HostValueString:
            return WriteStringItem(value);
        case HostValueFloat:
            WriteHead(type);
            return output.PutClear(BytesOf(ReadValue<double>(&IHostUtilities::ReadFloat, value)));
        case HostValuePoint:
            WriteHead(type);
            return output.Put(
                BytesOf(Swapped(ReadValue<PointRecord>(&IHostUtilities::ReadPoint, value))));
        case HostValueRect:
            WriteHead(type);
            return output.Put(BytesOf(ReadValue<RectRecord>(&IHostUtilities::ReadRect, value)));
        case HostValueColor:
            return WriteRecordItem(type, value, host.hostColors, &IHostColors::ColorToRecord);
        case HostValueDate:
            return WriteRecordItem(type, value, host.hostDates, &IHostDates::DateToSeconds);
        case HostValueVector:
            return WriteRecordItem(type, value, host.host3DValues, &IHost3DValues::VectorToRecord);
        case HostValueTransform:
            return WriteRecordItem(type, value, host.host3DValues,
                                   &IHost3DValues::TransformToRecord);
        case HostValueMedia:
            return WriteMediaItem(value);
        default:
            return WriteHead(HostValueVoid);
        }
    }

    // With the name, if the item is a property.
    void WriteHead(HostValueType type, std::uint32_t value = 0) {
        output.Put(BytesOf(ListItemHeader{
            .type = static_cast<std::uint8_t>(type),
            .keyKind = static_cast<std::uint8_t>(keyKind),
            .keyLength = static_cast<std::uint8_t>(output.StoredLength(keyText.size())),
            .pad = 0,
            .value = value,
        }));
        if (!keyText.empty())
            output.Put(keyText);
    }

    void WriteSizedItem(HostValueType type, std::string_view payload) {
        WriteHead(type, output.StoredLength(payload.size()));
        output.Put(payload);
    }

    // The limit alone would stop a list that contains itself, but only after thousands of copies.
    void OpenNode(HostValueType type, LingoValue list) {
        const auto isThisList = [&](const Node& node) { return node.list.Get() == list.Get(); };
        Require(openNodes.size() < ListDepthLimit && std::ranges::none_of(openNodes, isThisList),
                FileResultWriteFailed);
        const std::int32_t count = CountOf(list.Get());
        WriteHead(type, count);
        openNodes.push_back({std::move(list), type == HostValuePropList, count});
    }

    void WriteSymbolItem(const HostValue& value) {
        char name[SymbolBufferSize];
        RequireRead(host.hostUtilities->SymbolToText(
            ReadValue<HostSymbol>(&IHostUtilities::ReadSymbol, value), name, sizeof name));
        name[sizeof name - 1] = '\0';
        WriteSizedItem(HostValueSymbol, name);
    }

    void WriteStringItem(const HostValue& value) {
        BorrowedText text;
        RequireRead(text.Borrow(*host.hostUtilities, value));
        if (settings.unicodeHost)
            WriteSizedItem(HostValueString, text.Get());
        else
            WriteSizedItem(HostValueString,
                           CodePageToUtf8(text.Get(), FileResultWriteFailed).Bytes());
    }

    template <class Service, class Record>
    void WriteRecordItem(HostValueType type, const HostValue& value,
                         const InterfacePtr<Service>& service,
                         HRESULT (__stdcall Service::*toRecord)(const HostValue*, Record*)) {
        if (!service)
            return WriteHead(HostValueVoid);
        WriteSizedItem(type, BytesOf(ReadValue<Record>(*service, toRecord, value)));
    }

    void WriteMediaItem(const HostValue& value) {
        if (!host.hostMedia)
            return WriteHead(HostValueVoid);
        OwnedHandle media(*host.hostHandles);
        RequireRead(host.hostMedia->MediaToHandle(&value, media.Receive()));
        const std::string_view bytes = Require(media.LockBytes(), FileResultWriteFailed);
        const std::uint32_t size = bytes.size();

        WriteHead(HostValueMedia, output.StoredLength(size));
        if (output.IsKeyed())
            output.PutClear(BytesOf(size));
        output.Put(bytes);
    }

    const FileServices& host = Services();
    ListOutput& output;
    std::vector<Node> openNodes;
    // The name of the item that is being written.
    HostValueType keyKind = HostValueVoid;
    std::string_view keyText;
    KeyTextBuffer keyTextBuffer;
};

}  // namespace

void WriteListFile(const char* name, const HostValue& list, const char* key) {
    ListOutput output(key);
    ListWriter(output).Write(list);
    OverwriteFile(name, {output.Bytes()});
}
