// The current form, of every version but 2:
//
//     file      | magic 4 | version 4 | reserved 8 | item |          the item is a list
//     item      | type 1 | keyKind 1 | keyLength 1 | pad 1 | value 4 | keyText | payload |
//
// Only the items of a property list have a keyText. The payload of a list is `value` items. With
// a key, the header and each head, keyText and payload is zero-padded and enciphered on its own,
// but for a float and for the true length that then leads a media payload.
//
// The old form, version 2, has no header of its own:
//
//     item      | OldListRecord 504 | dataLength bytes, for a symbol, a string or a picture |
//
// and a list's record is followed by `count` items. With a key, all but pictures is enciphered.
//
// No length or count is trusted: bytes are taken only once the file is known to hold them.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "file_io/files/names.h"
#include "file_io/files/opening.h"
#include "file_io/files/pointer.h"
#include "file_io/files/settings.h"
#include "file_io/formats/encodings.h"
#include "file_io/formats/list_files.h"
#include "file_io/formats/list_names.h"
#include "host/owned_handle.h"

namespace {

void RequireSound(std::same_as<bool> auto condition) {
    Require(condition, FileResultReadFailed);
}

// The bytes of the file that have not been taken yet.
class ListInput {
public:
    ListInput(std::span<char> bytes, const OptionalEcbContext& cipher)
        : rest(bytes), cipher(cipher) {}

    const OptionalEcbContext& Cipher() const { return cipher; }

    std::span<char> TakeClear(std::size_t length) {
        RequireSound(length <= rest.size());
        return std::exchange(rest, rest.subspan(length)).first(length);
    }

    std::span<char> Take(std::size_t length) {
        const std::span<char> piece = TakeClear(length);
        if (cipher) {
            RequireSound(length == RoundUpToBlock(length));
            cipher->EcbDecryptBuffer(piece);
        }
        return piece;
    }

    // What a shorter piece does not cover is zero.
    template <class Record>
    static Record RecordFrom(std::span<const char> piece) {
        RequireSound(piece.size() <= sizeof(Record));
        Record record{};
        std::ranges::copy(piece, WritableBytesOf(record).begin());
        return record;
    }
    template <class Record>
    Record Take() {
        return RecordFrom<Record>(Take(sizeof(Record)));
    }
    template <class Record>
    Record TakeClear() {
        return RecordFrom<Record>(TakeClear(sizeof(Record)));
    }

private:
    std::span<char> rest;
    const OptionalEcbContext& cipher;
};

// One element of a list. A list comes empty, and `count` items follow that belong in it.
struct Item {
    std::uint32_t type;
    std::uint32_t count;
    std::optional<LingoValue> name;
    std::optional<LingoValue> value;  // none for an item that is passed over
};

// Turns the items of either form into values.
class ItemReader {
public:
    ItemReader(ListInput input, std::int32_t listFileVersion)
        : input(input), listFileVersion(listFileVersion) {}

    Item Read(bool hasName) {
        return listFileVersion == ListFileVersionOld ? ReadOldItem(hasName) : ReadItem(hasName);
    }

private:
    Item ReadItem(bool hasName) {
        const auto head = input.Take<ListItemHeader>();
        Item item{head.type, head.value, {}, {}};
        if (hasName)
            item.name.emplace(MakePropertyName(head.keyKind, TextOf(input.Take(head.keyLength))));
        item.value.emplace(ReadPayload(head));
        return item;
    }

    LingoValue ReadPayload(const ListItemHeader& head) {
        switch (head.type) {
        case HostValueVoid:
            return MakeVoidValue();
        case HostValueList:
        case HostValuePropList:
            return MakeNode(head.type);
        case HostValueInteger:
            return MakeValue(&IHostUtilities::MakeInteger, head.value);
        case HostValueSymbol:
            return MakeSymbolValue(TextOf(input.Take(head.value)));
        case HostValueString:
            return MakeString(TextOf(input.Take(head.value)));
        case HostValueFloat:
            return MakeValue(&IHostUtilities::MakeFloat, input.TakeClear<double>());
        case HostValuePoint: {
            const PointRecord point = Swapped(input.Take<PointRecord>());
            return MakeValue(&IHostUtilities::MakePoint, &point);
        }
        case HostValueRect: {
            const auto rect = input.Take<RectRecord>();
            return MakeValue(&IHostUtilities::MakeRect, &rect);
        }
        case HostValueColor:
            return ReadRecordItem(head, host.hostColors, &IHostColors::RecordToColor);
        case HostValueDate:
            return MakeOrVoid(host.hostDates, &IHostDates::SecondsToDate,
                              input.Take<std::int64_t>());
        case HostValueVector:
            return ReadRecordItem(head, host.host3DValues, &IHost3DValues::RecordToVector);
        case HostValueTransform:
            return ReadRecordItem(head, host.host3DValues, &IHost3DValues::RecordToTransform);
        case HostValueMedia:
            return ReadMediaItem(head);
        default:
            throw FileFailure{FileResultReadFailed};
        }
    }

    template <class Service, class Record>
    LingoValue ReadRecordItem(const ListItemHeader& head, const InterfacePtr<Service>& service,
                              HRESULT (__stdcall Service::*toValue)(const Record*, HostValue*)) {
        const auto record = ListInput::RecordFrom<Record>(input.Take(head.value));
        return MakeOrVoid(service, toValue, &record);
    }

    LingoValue ReadMediaItem(const ListItemHeader& head) {
        const std::uint32_t size = input.Cipher() ? input.TakeClear<std::uint32_t>() : head.value;
        RequireSound(size <= head.value);
        return MakeFromHandle(&IHostMedia::HandleToMedia, input.Take(head.value).first(size));
    }

    Item ReadOldItem(bool hasName) {
        const auto record = input.Take<OldListRecord>();
        Require(record.magic == ListFileMagic, FileResultWrongKey);
        Item item{record.type, record.count, {}, ReadOldPayload(record)};
        if (hasName)
            item.name.emplace(MakePropertyName(record.keyKind, TextOf(record.keyText)));
        return item;
    }

    std::optional<LingoValue> ReadOldPayload(const OldListRecord& record) {
        switch (record.type) {
        case HostValueVoid:
            return MakeVoidValue();
        case HostValueList:
        case HostValuePropList:
            return MakeNode(record.type);
        case HostValueInteger:
            return MakeValue(&IHostUtilities::MakeInteger, record.intValue);
        case HostValueSymbol:
            return MakeSymbolValue(TakeOldText(record.dataLength));
        case HostValueString:
            return MakeString(TakeOldText(record.dataLength));
        case HostValueFloat: {
            // Enciphered, not deciphered: that is how these files hold their floats.
            double number = record.floatValue;
            if (input.Cipher())
                input.Cipher()->EcbEncryptBuffer(WritableBytesOf(number));
            return MakeValue(&IHostUtilities::MakeFloat, number);
        }
        case HostValuePicture:
            return MakeFromHandle(&IHostMedia::HandleToPicture, input.TakeClear(record.dataLength));
        default:
            // A kind of Lingo value for which this form has a record but no content.
            RequireSound(record.type <= HostValueTransform);
            return std::nullopt;
        }
    }

    // Nothing says that this form padded its texts, so any length is deciphered.
    const char* TakeOldText(std::size_t length) {
        TextOf(input.TakeClear(length));
        if (input.Cipher()) {
            text.resize(RoundUpToBlock(length));
            input.Cipher()->EcbDecryptBuffer(text);
            text.resize(length);
        }
        return text.c_str();
    }

    // A terminated copy, valid until the next.
    const char* TextOf(std::span<const char> piece) { return text.assign(AsBytes(piece)).c_str(); }

    LingoValue MakeNode(std::uint32_t type) {
        return type == HostValueList ? MakeEmptyList()
                                     : MakeValue(*host.hostLists, &IHostLists::PropListNew);
    }

    LingoValue MakeString(const char* stored) {
        const bool isUtf8 = listFileVersion >= ListFileVersionUtf8;
        if (isUtf8 == settings.unicodeHost)
            return MakeValue(&IHostUtilities::MakeText, stored);
        const auto convert = isUtf8 ? Utf8ToCodePage : CodePageToUtf8;
        return MakeValue(&IHostUtilities::MakeText, convert(stored, FileResultReadFailed).Text());
    }

    template <class Service, class Operation, class Content>
    static LingoValue MakeOrVoid(const InterfacePtr<Service>& service, Operation operation,
                                 Content content) {
        return service ? MakeValue(*service, operation, content) : MakeVoidValue();
    }

    LingoValue MakeFromHandle(decltype(&IHostMedia::HandleToMedia) toValue,
                              std::span<const char> bytes) {
        if (!host.hostMedia)
            return MakeVoidValue();
        OwnedHandle handle(*host.hostHandles, host.hostHandles->HandleNewAlt(bytes.size()));
        Require(handle && (bytes.empty() || handle.Lock()), FileResultOutOfMemory);
        if (!bytes.empty())
            std::ranges::copy(bytes, handle.Lock());
        handle.Unlock();
        LingoValue value = MakeValue(*host.hostMedia, toValue, handle.Get());
        handle.Detach();
        return value;
    }

    const FileServices& host = Services();
    ListInput input;
    const std::int32_t listFileVersion;
    std::string text;
};

// Fills the lists depth-first with a stack of its own, as the host's may be nearly used up.
LingoValue BuildList(ItemReader& reader) {
    struct Node {
        LingoValue list;
        bool hasNames;
        std::uint32_t missing;
    };
    std::vector<Node> openNodes;
    const auto open = [&](Item& item) {
        RequireSound(IsNode(item.type) && openNodes.size() < ListDepthLimit);
        openNodes.push_back({std::move(*item.value), item.type == HostValuePropList, item.count});
    };

    IHostLists& lists = *Services().hostLists;
    Item top = reader.Read(false);
    open(top);
    while (openNodes.size() > 1 || openNodes.back().missing > 0) {
        Node& node = openNodes.back();
        if (node.missing == 0) {
            openNodes.pop_back();
            continue;
        }
        --node.missing;
        Item item = reader.Read(node.hasNames);
        if (!item.value)
            continue;
        const HostValue* list = node.list.Address();
        RequireMade(item.name ? lists.PropListAdd(list, item.name->Address(), item.value->Address())
                              : lists.ListAppend(list, item.value->Address()));
        if (IsNode(item.type))
            open(item);
    }
    return std::move(openNodes.back().list);
}

// Whatever keeps a list file from opening, Lingo hears that it could not be read.
File OpenListFile(const char* name) try {
    return OpenFileWithFlags(ToWideFileName(name), OpenFlagRead);
} catch (const FileFailure&) {
    throw FileFailure{FileResultReadFailed};
}

}  // namespace

LingoValue ReadListFile(const char* name, const char* key) {
    const File file = OpenListFile(name);
    const OptionalEcbContext cipher = EcbContextFor(key);

    // The header is judged first, so that some other large file is never loaded.
    ListFileHeader header;
    RequireSound(file.ReadExactly(WritableBytesOf(header)));
    if (cipher)
        cipher->EcbDecryptBuffer(WritableBytesOf(header));
    Require(header.magic == ListFileMagic, key ? FileResultWrongKey : FileResultReadFailed);
    if (header.version == ListFileVersionOld)
        Require(file.Move(0, FromStart), FileResultReadFailed);

    Buffer items = ReadAtPointer(file, GetRemainingBytes(file));
    ItemReader reader(ListInput(items.Span(), cipher), header.version);
    return BuildList(reader);
}
