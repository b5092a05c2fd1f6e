/*
 * Carries out the script's operations on values and moves values between scripts and libraries. A
 * Value is either complete in its raw words, like an integer or a symbol, or refers to a cell on
 * the Heap, on which it keeps a hold while it lives. Operations look up the cell by its type with
 * Find or As and throw ScriptError where it does not fit. Share, Adopt and Lend are the crossing
 * points to a library, where the script's holds and the library's references are kept apart. The
 * functions at the end build cells of the various kinds.
 */
#include "standin_host/value.h"

#include <algorithm>
#include <cstdio>

#include "standin_host/cells.h"
#include "standin_host/host.h"
#include "standin_host/ledger.h"

namespace standin {
namespace {

constexpr std::uint8_t ColorModelPalette = 0;
constexpr std::int64_t LargestImageBytes = 256 * 1024 * 1024;

std::string DescribeCode(HRESULT code) {
    char text[32];
    std::snprintf(text, sizeof text, "script error 0x%08lX", code);
    return text;
}

template <class Kind, class... Args>
Value Make(Args&&... args) {
    return Value(std::make_unique<Kind>(std::forward<Args>(args)...));
}

// Points and rects are list cells too, so As alone would let a script append to a point. Checking
// the exact kind keeps their lengths fixed, and keeps keys out of everything but property lists.
ListCell& ListOfKind(const Value& value, HostValueType kind) {
    return value.kind() == kind ? value.As<ListCell>() : throw ScriptError(HostErrBadValue);
}

}  // namespace

ScriptError::ScriptError(HRESULT code) : std::runtime_error(DescribeCode(code)), code(code) {}

void ThrowIfScriptFailed(HRESULT code) {
    if (code != S_OK)
        throw ScriptError(code);
}

Value::Value(double number) : Value(std::make_unique<FloatCell>(number)) {}

Value::Value(std::string text) : Value(std::make_unique<TextCell>(std::move(text))) {}

HostValueType Value::kind() const {
    switch (TagOf(raw)) {
    case IntegerTag:
        return HostValueInteger;
    case SymbolTag:
        return HostValueSymbol;
    case CellTag:
        // Find needs no null check here, because this Value's own hold keeps the cell alive.
        return Heap::Get().Find(raw)->kind;
    default:
        return HostValueVoid;
    }
}

std::int32_t Value::integer() const {
    return TagOf(raw) == IntegerTag ? raw.words[1] : throw ScriptError(HostErrIntegerExpected);
}

double Value::real() const {
    // Integers widen to double. Whatever is neither an integer nor a float throws HostErrBadValue.
    return TagOf(raw) == IntegerTag ? integer() : As<FloatCell>().number;
}

Name Value::name() const {
    if (TagOf(raw) != SymbolTag)
        throw ScriptError(HostErrSymbolExpected);
    return Name(static_cast<HostSymbol>(raw.words[1]));
}

const std::string& Value::text() const {
    return As<TextCell>(HostErrStringExpected).text;
}

std::string Value::bytes() const {
    if (const ImageCell* image = Find<ImageCell>())
        return {image->pixels.Bytes().begin(), image->pixels.Bytes().end()};
    return As<BytesCell>().bytes;
}

ImageInfo Value::imageInfo() const {
    return As<ImageCell>(HostErrImageExpected).info;
}

std::int32_t Value::count() const {
    return As<ListCell>().items.size();
}

Value Value::operator[](std::int32_t position) const {
    const ListCell& list = As<ListCell>();
    return list.items[list.IndexOf(position)];
}

Value Value::keyAt(std::int32_t position) const {
    const ListCell& list = ListOfKind(*this, HostValuePropList);
    return list.keys[list.IndexOf(position)];
}

void Value::setAt(std::int32_t position, Value item) const {
    ListCell& list = As<ListCell>();
    list.items[list.IndexOf(position)] = std::move(item);
}

void Value::append(Value item) const {
    ListOfKind(*this, HostValueList).items.push_back(std::move(item));
}

// Keys and items are parallel rows, so both must grow together. An existing key is not looked for:
// adding the same key twice gives two entries.
void Value::addProp(Value key, Value item) const {
    ListCell& list = ListOfKind(*this, HostValuePropList);
    list.keys.push_back(std::move(key));
    list.items.push_back(std::move(item));
}

Value Value::apply(Name method, std::vector<Value> args) const {
    // The object itself goes first, as handlers expect `me` at the head of their arguments; call
    // builds the same row.
    args.insert(args.begin(), *this);
    return Send(method, args);
}

Value Value::Send(Name method, std::span<const Value> meAndArgs) const {
    return As<ObjectCell>(HostErrMethodNotFound).Send(method, meAndArgs);
}

Value Value::get(Name property, const std::vector<Value>& indexes) const {
    // A handler that runs meanwhile may drop the variable that the statement began with.
    const Value me = *this;
    // Lists are tried first and ignore the indexes; a value that is neither a list nor an object
    // throws HostErrPropertyNotFound.
    if (ListCell* list = Find<ListCell>())
        return list->ItemNamed(Symbol(property));
    return As<ObjectCell>(HostErrPropertyNotFound).Get(me, property, indexes);
}

void Value::set(Name property, const Value& value, const std::vector<Value>& indexes) const {
    // The copy holds the object until Set returns, even if a handler overwrites the variable that
    // this Value is.
    const Value me = *this;
    if (ListCell* list = Find<ListCell>())
        list->ItemNamed(Symbol(property)) = value;
    else
        me.As<ObjectCell>(HostErrPropertyNotFound).Set(property, indexes, value);
}

std::int32_t Value::countOf(Name property) const {
    return As<ValueObjectCell>().CountOf(property);
}

Name Value::ilk() const {
    HostSymbol symbol = 0;
    ThrowIfScriptFailed(As<ValueObjectCell>().SecondInterface()->GetIlk(&symbol));
    return Name(symbol);
}

std::string Value::display() const {
    HostValue text = VoidValue;
    ThrowIfScriptFailed(As<ValueObjectCell>().SecondInterface()->GetStringValue(&text));
    // The library hands over its reference with the text, so Adopt settles it. The string is
    // copied into the result before the temporary that owns it goes away.
    return Adopt(text).text();
}

void Value::on(Name handler, Handler body) const {
    // A second handler of the same name replaces the first.
    As<ScriptCell>().handlers[handler] = std::move(body);
}

bool Value::operator==(const Value& other) const {
    // Settles equal integers, equal symbols and two references to one cell, which is the one way
    // for objects to be equal.
    if (raw == other.raw)
        return true;
    // From here both sides must be cells of the same kind, so integer 1 and float 1.0 are unequal.
    if (!IsCounted() || kind() != other.kind() || Find<ObjectCell>())
        return false;
    // Comparing the rows calls this operator again for the items and keys, so nested lists are
    // compared by content.
    if (const ListCell* list = Find<ListCell>())
        return list->items == other.As<ListCell>().items && list->keys == other.As<ListCell>().keys;
    if (kind() == HostValueFloat)
        return real() == other.real();
    return kind() == HostValueString ? text() == other.text() : bytes() == other.bytes();
}

Value Value::Share(const HostValue& passed) {
    const ValueTag tag = TagOf(passed);
    Value shared;
    // A cell that no longer lives fails this test and falls into the next branch, since its tag is
    // neither of the two exempted there. The fault is recorded and the caller goes on with void.
    if (tag == CellTag && Heap::Get().Find(passed)) {
        Heap::Get().Hold(passed);
    } else if (tag != IntegerTag && tag != SymbolTag && passed != VoidValue &&
               passed != AllZeroValue) {
        Ledger::Get().Fault("a value used after its release, or before it was made");
        return shared;
    }
    // Set only after Hold has succeeded, because the destructor drops whatever cell raw refers to.
    shared.raw = passed;
    return shared;
}

// Share takes the script's own hold before the library's reference is given back, so the cell has
// an owner throughout. A dead value has become void by then and nothing is taken back.
Value Value::Adopt(const HostValue& handed) {
    Value adopted = Share(handed);
    if (adopted.IsCounted())
        Heap::Get().TakeBack(handed);
    return adopted;
}

// Integers, symbols and void have no cell, so nothing is counted for them. This Value keeps its
// own hold beside the reference lent.
HostValue Value::Lend() const {
    if (IsCounted())
        Heap::Get().Lend(raw);
    return raw;
}

Value AllZero() {
    return Value::Share(AllZeroValue);
}

Value Symbol(Name name) {
    return Value::Share({{SymbolTag, static_cast<std::uint32_t>(name.symbol)}});
}

Value ListOf(std::vector<Value> items) {
    return Make<ListCell>(HostValueList, std::move(items));
}

Value PropList(const std::vector<std::pair<Value, Value>>& members) {
    Value list = Make<ListCell>(HostValuePropList, std::vector<Value>());
    for (const auto& [key, item] : members)
        list.addProp(key, item);
    return list;
}

Value Point(Value first, Value second) {
    return Make<ListCell>(HostValuePoint, std::vector{first, second});
}

Value Rect(Value first, Value second, Value third, Value fourth) {
    return Make<ListCell>(HostValueRect, std::vector{first, second, third, fourth});
}

Value Color(std::uint8_t first, std::uint8_t second, std::uint8_t third) {
    return RecordValue(HostValueColor, ColorRecord{{first, second, third}, ColorModelRGB, 0});
}

Value PaletteColor(std::uint8_t index) {
    return RecordValue(HostValueColor, ColorRecord{{index, 0, 0}, ColorModelPalette, 0});
}

Value Date(std::int64_t seconds) {
    return RecordValue(HostValueDate, seconds);
}

Value Vector(const VectorRecord& record) {
    return RecordValue(HostValueVector, record);
}

Value Transform(const TransformRecord& record) {
    return RecordValue(HostValueTransform, record);
}

Value Media(std::string bytes) {
    return Make<BytesCell>(HostValueMedia, std::move(bytes));
}

Value Picture(std::string bytes) {
    return Make<BytesCell>(HostValuePicture, std::move(bytes));
}

Value Member(std::string media) {
    return Make<BytesCell>(HostValueMember, std::move(media));
}

Value Image(std::int32_t width, std::int32_t height, std::int32_t depth, std::string_view pixels,
            std::int32_t alphaDepth) {
    constexpr std::int32_t Depths[] = {1, 2, 4, 8, 16, 24, 32};
    if (width < 1 || height < 1 || std::ranges::count(Depths, depth) == 0)
        throw ScriptError(HostErrBadValue);

    const Profile& profile = Host::Current().profile;
    const std::int64_t alignmentBits = profile.imageRowAlignment * 8;
    const std::int64_t rowBits = std::int64_t{width} * (depth == 24 ? 32 : depth);
    // Rounds the row up to whole alignment units. With an alignment of 4 bytes, 33 pixels of depth
    // 1 are 33 bits: (33 + 31) / 32 is 2 units, or 8 bytes. Three pixels of depth 24 take 96 bits,
    // or 12 bytes.
    const std::int64_t rowBytes = (rowBits + alignmentBits - 1) / alignmentBits * alignmentBits / 8;
    // Dividing the limit avoids a product that could overflow even 64 bits for huge dimensions. At
    // height 1024 a row may have up to 262144 bytes. Passing this test also means that rowBytes
    // fits the 32-bit field below.
    if (rowBytes > LargestImageBytes / height)
        throw ScriptError(HostErrOutOfMemory);

    const ImageInfo info{width, height, static_cast<std::int32_t>(rowBytes), depth, alphaDepth};
    auto image = std::make_unique<ImageCell>(info, profile.strict);
    // Copies no more than the image has room for; shorter input leaves the remaining pixels as the
    // cell made them.
    pixels.copy(image->pixels.Bytes().data(), image->pixels.Bytes().size());
    return Value(std::move(image));
}

Value ScriptObject(const std::vector<std::pair<Name, Value>>& properties) {
    auto object = std::make_unique<ScriptCell>(HostValueObject);
    object->properties.insert(properties.begin(), properties.end());
    return Value(std::move(object));
}

Value Sprite() {
    return Make<ScriptCell>(HostValueSprite);
}

}  // namespace standin
