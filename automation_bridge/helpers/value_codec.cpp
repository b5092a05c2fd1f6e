#include "automation_bridge/helpers/value_codec.h"

#include <algorithm>
#include <array>
#include <bit>

#include "automation_bridge/lingo/host_text.h"
#include "automation_bridge/lingo/list_ref.h"

namespace {

constexpr std::string_view Marker{"\x72\0", 2};
constexpr std::string_view UnicodeMarker{"\x73\0", 2};
constexpr std::size_t HeadSize = Marker.size() + sizeof(std::uint32_t);

constexpr std::int32_t PointItems = 2;
constexpr std::int32_t RectItems = 4;

template <class Number>
using BytesOf = std::array<char, sizeof(Number)>;

// Goes over a value twice: without a destination to measure it, then to write it.
class BlockWriter {
public:
    BlockWriter(const CSmartWrapper& wrapper, CBinaryStream* destination)
        : wrapper(wrapper), destination(destination) {}

    std::int64_t Size() const { return size; }

    void WriteBlock(const CValueRef& value) {
        Write(HostIsUnicode() ? UnicodeMarker : Marker);
        WriteNumber<std::uint32_t>(destination ? destination->GetSize() - HeadSize : 0);
        WriteNumber<std::uint32_t>(0);
        WriteNumber<std::uint32_t>(0);
        WriteCodecString("");
        WriteCodecString("");
        WriteNumber<std::uint32_t>(1);
        WriteCodecString("");
        WriteLingoValue(value, 0);
    }

private:
    // Where the next bytes go; null while measuring.
    char* Advance(std::size_t count) {
        const std::int64_t start = std::exchange(size, size + count);
        if (size > (destination ? destination->GetSize() : INT32_MAX))
            ThrowOutOfMemory();
        return destination ? destination->data() + start : nullptr;
    }

    void Write(std::string_view bytes) {
        if (char* place = Advance(bytes.size()))
            std::ranges::copy(bytes, place);
    }

    template <class Number>
    void WriteNumber(Number number) {
        if (char* place = Advance(sizeof number))
            std::ranges::reverse_copy(std::bit_cast<BytesOf<Number>>(number), place);
    }

    void WriteCodecString(std::string_view text) {
        WriteNumber<std::uint32_t>(text.size());
        Write(text);
        Advance(text.size() % 2);
    }

    // The host cuts a long name to the buffer that it is given, or refuses it. Either would be
    // stored as another symbol.
    CXString NameOf(HostSymbol symbol) const {
        const CXString name = LingoSymbolToText(*wrapper.hostValues, symbol);
        if (LingoTextToSymbol(*wrapper.hostValues, name.c_str()) != symbol)
            RaiseError(ErrKindNotStorable, HostValueSymbol);
        return name;
    }

    void WriteString(const CValueRef& string) {
        if (destination)
            return WriteCodecString(CRawText(string).View());
        const std::uint32_t length = string.TextLength();
        Advance(sizeof length + length + length % 2);
    }

    void WriteLingoValue(const CValueRef& value, int depth) {
        const HostValueType kind = value.Get() == AllZeroValue ? HostValueVoid : value.KindOf();
        if (depth > DeepestNesting)
            RaiseError(ErrKindNotStorable, kind);
        WriteNumber<std::uint16_t>(kind);
        switch (kind) {
        case HostValueVoid:
            return;
        case HostValueInteger:
            return WriteNumber(value.ToInteger());
        case HostValueFloat:
            return WriteNumber(value.ToFloat());
        case HostValueSymbol:
            return WriteCodecString(NameOf(value.ToSymbol()));
        case HostValueString:
            return WriteString(value);
        case HostValueColor:
            return WriteColor(value);
        case HostValueList:
        case HostValuePropList:
        case HostValuePoint:
        case HostValueRect:
            return WriteItems(CListRef(wrapper, value.Get()), kind, depth + 1);
        default:
            RaiseError(ErrKindNotStorable, kind);
        }
    }

    void WriteItems(const CListRef& items, HostValueType kind, int depth) {
        const std::int32_t count = items.Count();
        if (kind == HostValueList || kind == HostValuePropList)
            WriteNumber(count);
        else if (count != (kind == HostValuePoint ? PointItems : RectItems))
            RaiseError(ErrKindNotStorable, kind);
        for (std::int32_t position = 1; position <= count; ++position) {
            if (kind == HostValuePropList)
                WriteLingoValue(items.KeyAt(position).Ref(), depth);
            WriteLingoValue(items.GetAt(position).Ref(), depth);
        }
    }

    void WriteColor(const CValueRef& color) {
        ColorRecord record{};
        ThrowIfFailed(wrapper.hostColors->ColorToRecord(color.Address(), &record));
        if (record.model != ColorModelRGB) {
            const auto words = std::bit_cast<std::array<std::uint32_t, 2>>(record);
            ThrowIfFailed(wrapper.hostColors->ColorToRGB(words[0], &record));
        }
        const auto [first, second, third] = record.components;
        WriteNumber<std::uint32_t>(RGB(first, second, third));
    }

    const CSmartWrapper& wrapper;
    CBinaryStream* destination;
    std::int64_t size = 0;
};

class BlockReader {
public:
    BlockReader(const CSmartWrapper& wrapper, std::string_view block)
        : wrapper(wrapper), rest(block) {}

    void ReadBlock(CValueHolder& result) {
        const std::string_view marker = Read(Marker.size());
        const auto length = ReadNumber<std::uint32_t>();
        if ((marker != Marker && marker != UnicodeMarker) || length > rest.size())
            RaiseError(ErrBadValueBlock);
        ReadNumber<std::uint32_t>();
        ReadNumber<std::uint32_t>();
        ReadCodecString();
        ReadCodecString();
        for (auto names = ReadNumber<std::uint32_t>(); names > 0; --names)
            ReadCodecString();
        ReadLingoValue(result, 0);
    }

private:
    std::string_view Read(std::size_t count) {
        if (count > rest.size())
            RaiseError(ErrBadValueBlock);
        const std::string_view bytes = rest.substr(0, count);
        rest.remove_prefix(count);
        return bytes;
    }

    template <class Number>
    Number ReadNumber() {
        BytesOf<Number> bytes;
        std::ranges::reverse_copy(Read(bytes.size()), bytes.begin());
        return std::bit_cast<Number>(bytes);
    }

    std::string_view ReadCodecString() {
        const std::string_view text = Read(ReadNumber<std::uint32_t>());
        Read(text.size() % 2);
        return text;
    }

    void ReadLingoValue(CValueHolder& out, int depth) {
        if (depth > DeepestNesting)
            RaiseError(ErrBadValueBlock);
        switch (const auto tag = ReadNumber<std::int16_t>()) {
        case HostValueVoid:
            return out.SetVoid();
        case HostValueInteger:
            return out.SetInteger(ReadNumber<std::int32_t>());
        case HostValueFloat:
            return out.SetFloat(ReadNumber<double>());
        case HostValueSymbol:
            return out.SetSymbolByName(CXString(ReadCodecString()).c_str());
        case HostValueString:
            return out.SetTextRaw(*wrapper.hostHandles, ReadCodecString());
        case HostValueColor:
            return ReadColor(out);
        case HostValueList:
            return ReadItems(CListRef::NewList(wrapper, out), depth + 1);
        case HostValuePropList:
            return ReadMembers(CListRef::NewPropList(wrapper, out), depth + 1);
        case HostValuePoint:
            return ReadCoordinates(CListRef::NewPoint(wrapper, out), PointItems, depth + 1);
        case HostValueRect:
            return ReadCoordinates(CListRef::NewRect(wrapper, out), RectItems, depth + 1);
        default:
            RaiseError(ErrUnknownTag, tag);
        }
    }

    CValueHolder ReadItem(int depth) {
        CValueHolder item = wrapper.NewValue();
        ReadLingoValue(item, depth);
        return item;
    }

    void ReadItems(const CListRef& list, int depth) {
        for (auto count = ReadNumber<std::int32_t>(); count > 0; --count)
            list.Append(ReadItem(depth));
    }

    void ReadMembers(const CListRef& list, int depth) {
        for (auto count = ReadNumber<std::int32_t>(); count > 0; --count) {
            const CValueHolder key = ReadItem(depth);
            list.AddPropRaw(key, ReadItem(depth));
        }
    }

    void ReadCoordinates(const CListRef& shape, std::int32_t count, int depth) {
        for (std::int32_t position = 1; position <= count; ++position)
            shape.SetAt(position, ReadItem(depth));
    }

    void ReadColor(CValueHolder& out) {
        const auto packed = ReadNumber<std::uint32_t>();
        const ColorRecord record{
            {GetRValue(packed), GetGValue(packed), GetBValue(packed)}, ColorModelRGB, 0};
        out.Make([&](HostValue* made) { return wrapper.hostColors->RecordToColor(&record, made); });
    }

    const CSmartWrapper& wrapper;
    std::string_view rest;
};

std::int64_t BlockSize(const CSmartWrapper& wrapper, const CValueRef& value) {
    BlockWriter measure(wrapper, nullptr);
    measure.WriteBlock(value);
    return measure.Size();
}

}  // namespace

CBinaryStream WriteValueBlock(const CSmartWrapper& wrapper, const CValueRef& value) {
    CBinaryStream block;
    block.SetSize(BlockSize(wrapper, value));
    BlockWriter(wrapper, &block).WriteBlock(value);
    return block;
}

void ReadValueBlock(const CSmartWrapper& wrapper, std::string_view block, CValueHolder& result) {
    if (!block.empty())
        BlockReader(wrapper, block).ReadBlock(result);
}
