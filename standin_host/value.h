#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/codes.h"
#include "host/records.h"
#include "standin_host/heap.h"
#include "standin_host/symbols.h"

namespace standin {

// A Lingo statement failed with a code of the host or of a library.
struct ScriptError : std::runtime_error {
    explicit ScriptError(HRESULT code);

    HRESULT code;
};

void ThrowIfScriptFailed(HRESULT code);

class Value;

// A Lingo handler. The arguments of a script object's handler begin with `me`.
using Handler = std::function<Value(std::span<const Value> args)>;

// A Lingo value in a script's hands. As in Lingo, a copy refers to the same list or object.
//
// What a script could do itself is named in Lingo's manner, in lower case, and throws ScriptError
// where the statement would fail.
class Value {
public:
    Value() = default;
    template <std::integral Integer>
    Value(Integer number) : raw{{IntegerTag, static_cast<std::uint32_t>(number)}} {}
    Value(double number);
    Value(std::string text);
    Value(const char* text) : Value(std::string(text)) {}
    explicit Value(std::unique_ptr<Cell> cell) : raw(Heap::Get().Add(std::move(cell))) {}

    Value(const Value& other) : raw(other.raw) {
        if (IsCounted())
            Heap::Get().Hold(raw);
    }
    Value(Value&& other) noexcept : raw(std::exchange(other.raw, VoidValue)) {}
    Value& operator=(Value other) noexcept {
        std::swap(raw, other.raw);
        return *this;
    }
    ~Value() {
        if (IsCounted())
            Heap::Get().Drop(raw);
    }

    HostValueType kind() const;
    bool isVoid() const { return raw == VoidValue; }
    std::int32_t integer() const;
    double real() const;
    Name name() const;
    const std::string& text() const;
    // The record of a color, date, vector or transform; the data of a media, picture or member;
    // the pixel memory of an image.
    std::string bytes() const;
    ImageInfo imageInfo() const;

    // Lists, property lists, points and rects. Positions count from 1.
    std::int32_t count() const;
    Value operator[](std::int32_t position) const;
    Value keyAt(std::int32_t position) const;
    void setAt(std::int32_t position, Value item) const;
    void append(Value item) const;
    void addProp(Value key, Value item) const;

    // object.method(args...)
    template <class... Args>
    Value call(Name method, Args&&... args) const {
        const std::array<Value, 1 + sizeof...(Args)> all{*this, Value(std::forward<Args>(args))...};
        return Send(method, all);
    }
    Value apply(Name method, std::vector<Value> args) const;
    // object.property, object.property[index] and object.property[first..last]; also of a
    // property list.
    Value get(Name property, const std::vector<Value>& indexes = {}) const;
    void set(Name property, const Value& value, const std::vector<Value>& indexes = {}) const;
    // object.property.count, ilk(object) and string(object), of an extension's value.
    std::int32_t countOf(Name property) const;
    Name ilk() const;
    std::string display() const;

    // Gives a script object or a sprite a handler.
    void on(Name handler, Handler body) const;

    // Objects are equal to themselves alone; everything else is compared by kind and content.
    bool operator==(const Value& other) const;

    // The host's side: values as they cross to a library and back.

    // A value that a library passes and keeps. One that does not live is a fault in the ledger.
    static Value Share(const HostValue& passed);
    // A result whose reference the library hands over.
    static Value Adopt(const HostValue& handed);
    // A reference that the library must release.
    HostValue Lend() const;
    const HostValue& Raw() const { return raw; }

    // The cell if it is one of that type.
    template <class Kind>
    Kind* Find() const {
        Cell* cell = IsCounted() ? Heap::Get().Find(raw) : nullptr;
        return cell && Kind::Holds(*cell) ? static_cast<Kind*>(cell) : nullptr;
    }
    template <class Kind>
    Kind& As(HRESULT otherwise = HostErrBadValue) const {
        Kind* cell = Find<Kind>();
        return cell ? *cell : throw ScriptError(otherwise);
    }

private:
    bool IsCounted() const { return TagOf(raw) == CellTag; }
    Value Send(Name method, std::span<const Value> meAndArgs) const;

    HostValue raw = VoidValue;
};

// A row of values is the row of HostValues that a library reads.
inline const HostValue* RawValues(std::span<const Value> values) {
    static_assert(sizeof(Value) == sizeof(HostValue) && std::is_standard_layout_v<Value>);
    return reinterpret_cast<const HostValue*>(values.data());
}

// The values that have no literal in C++.
Value AllZero();
Value Symbol(Name name);
template <class... Items>
Value List(Items&&... items);
Value ListOf(std::vector<Value> items);
Value PropList(const std::vector<std::pair<Value, Value>>& members = {});
Value Point(Value first, Value second);
Value Rect(Value first, Value second, Value third, Value fourth);
Value Color(std::uint8_t first, std::uint8_t second, std::uint8_t third);
// Its RGB form has the index in all three components.
Value PaletteColor(std::uint8_t index);
Value Date(std::int64_t seconds);
Value Vector(const VectorRecord& record);
Value Transform(const TransformRecord& record);
Value Media(std::string bytes);
Value Picture(std::string bytes);
Value Member(std::string media);
// `pixels` is the start of the pixel memory, row padding included. Depth 24 has 32-bit pixels.
Value Image(std::int32_t width, std::int32_t height, std::int32_t depth,
            std::string_view pixels = {}, std::int32_t alphaDepth = 0);
// An instance of a parent script with these properties.
Value ScriptObject(const std::vector<std::pair<Name, Value>>& properties = {});
Value Sprite();

template <class... Items>
Value List(Items&&... items) {
    std::vector<Value> all;
    (all.emplace_back(std::forward<Items>(items)), ...);
    return ListOf(std::move(all));
}

// As Lingo's `put` writes it.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace standin
