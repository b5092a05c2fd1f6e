#pragma once

#include <bit>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/extension_interfaces.h"
#include "host/interface_ptr.h"
#include "standin_host/guarded_bytes.h"
#include "standin_host/value.h"

// What each kind of counted value holds.
namespace standin {

class Library;

template <HostValueType First, HostValueType... Others>
struct CellOfKind : Cell {
    explicit CellOfKind(HostValueType kind = First) : Cell(kind) {}

    static bool Holds(const Cell& cell) {
        return cell.kind == First || ((cell.kind == Others) || ...);
    }
};

struct FloatCell : CellOfKind<HostValueFloat> {
    explicit FloatCell(double number) : number(number) {}

    double number;
};

struct TextCell : CellOfKind<HostValueString> {
    explicit TextCell(std::string text) : text(std::move(text)) {}

    std::string text;
    int borrowers = 0;
    std::optional<GuardedBytes> borrowedCopy;  // what a strict host lends; it dies when returned
};

struct ListCell : CellOfKind<HostValueList, HostValuePropList, HostValuePoint, HostValueRect> {
    ListCell(HostValueType kind, std::vector<Value> items)
        : CellOfKind(kind), items(std::move(items)) {}

    // These throw ScriptError when there is no such item.
    std::size_t IndexOf(std::int32_t position) const;
    Value& ItemNamed(const Value& key);

    std::vector<Value> items;
    std::vector<Value> keys;  // of a property list only
};

struct BytesCell : CellOfKind<HostValueColor, HostValueDate, HostValueVector, HostValueTransform,
                              HostValueMedia, HostValuePicture, HostValueMember> {
    BytesCell(HostValueType kind, std::string bytes) : CellOfKind(kind), bytes(std::move(bytes)) {}

    std::string bytes;
};

template <class Record>
Value RecordValue(HostValueType kind, const Record& record) {
    const auto bytes = std::bit_cast<std::array<char, sizeof record>>(record);
    return Value(std::make_unique<BytesCell>(kind, std::string(bytes.begin(), bytes.end())));
}

struct ImageCell : CellOfKind<HostValueImage> {
    ImageCell(const ImageInfo& info, bool strict)
        : info(info), pixels(static_cast<std::size_t>(info.rowBytes) * info.height, strict) {}

    ImageInfo info;
    GuardedBytes pixels;
};

// Anything that Lingo can send a message to. What a kind does not override fails the statement.
struct ObjectCell : CellOfKind<HostValueObject, HostValueSprite> {
    using CellOfKind::CellOfKind;

    virtual Value Send(Name method, std::span<const Value> meAndArgs) = 0;
    virtual Value Get(const Value& me, Name property, std::span<const Value> indexes);
    virtual void Set(Name property, std::span<const Value> indexes, const Value& value);
};

template <class Kind>
bool IsObjectOf(const Cell& cell) {
    return ObjectCell::Holds(cell) && typeid(cell) == typeid(Kind);
}

// An instance of a parent script, or a sprite.
struct ScriptCell final : ObjectCell {
    using ObjectCell::ObjectCell;
    static bool Holds(const Cell& cell) { return IsObjectOf<ScriptCell>(cell); }

    Value Send(Name method, std::span<const Value> meAndArgs) override;
    Value Get(const Value& me, Name property, std::span<const Value> indexes) override;
    void Set(Name property, std::span<const Value> indexes, const Value& value) override;
    void Abandon() override;

    std::map<Name, Value> properties;
    std::map<Name, Handler> handlers;
};

// An extension's own value, reached through whichever interface it was made from.
struct ValueObjectCell final : ObjectCell {
    static bool Holds(const Cell& cell) { return IsObjectOf<ValueObjectCell>(cell); }

    Value Send(Name method, std::span<const Value> meAndArgs) override;
    Value Get(const Value& me, Name property, std::span<const Value> indexes) override;
    void Set(Name property, std::span<const Value> indexes, const Value& value) override;
    void Abandon() override { ReleaseInOrder(object, object2); }

    std::int32_t CountOf(Name property);
    // Only the second interface has a display text and an ilk.
    InterfacePtr<IXtraValueObject2> SecondInterface() const;

    InterfacePtr<IXtraValueObject> object;
    InterfacePtr<IXtraValueObject2> object2;
};

// xtra("Name"), which has no script of its own, or an instance that `new` made of it.
struct XtraCell final : ObjectCell {
    XtraCell(Library& library, InterfacePtr<IMoaMmXScript> script)
        : library(&library), script(std::move(script)) {}
    static bool Holds(const Cell& cell) { return IsObjectOf<XtraCell>(cell); }

    Value Send(Name method, std::span<const Value> meAndArgs) override;
    void Abandon() override;

    Library* library;
    InterfacePtr<IMoaMmXScript> script;
};

// Runs `Call` of a script or a value object and takes the result over, also from a failed call.
template <class Object>
Value RunCall(Object& object, std::int32_t selector, std::span<const Value> args) {
    CallInfo info{{}, selector, VoidValue, static_cast<std::int32_t>(args.size()), RawValues(args)};
    const HRESULT code = object.Call(&info);
    Value result = Value::Adopt(info.result);
    ThrowIfScriptFailed(code);
    return result;
}

}  // namespace standin
