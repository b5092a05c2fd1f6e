// The services for plain values, lists and the extensions' own objects.

#include "host/value_services.h"

#include <algorithm>
#include <cmath>

#include "standin_host/cells.h"
#include "standin_host/service.h"

namespace standin {
namespace {

// Like Lingo, the host takes a float where it wants an integer.
std::int32_t ToInteger(const Value& value) {
    // Kinds other than float go to integer(), which throws for anything but an integer.
    if (value.kind() != HostValueFloat)
        return value.integer();
    // Written as a negation so that NaN, for which every such comparison is false, is refused
    // along with infinities and numbers that are too large.
    if (!(std::abs(value.real()) <= INT32_MAX))
        throw ScriptError(HostErrIntegerExpected);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::lround(value.real());
}

template <class Record>
Record ReadCoordinates(const Value& shape, HostValueType kind) {
    // The kind also vouches for the length: points are made with two items and rects with four,
    // and append refuses both. Without this check a longer list would be written past the end of
    // the record.
    if (shape.kind() != kind)
        throw ScriptError(HostErrBadValue);
    Record record;
    std::ranges::transform(shape.As<ListCell>().items, record.begin(), ToInteger);
    return record;
}

// A template over the interface, so that IHostValues and IHostUtilities share one implementation.
// Incoming values are wrapped with Share for the length of a call, and results go out through Lend
// with a reference for the library.
template <class Interface>
class ValueService : public Service<Interface> {
public:
    using Service<Interface>::Service;

    HRESULT __stdcall TextToSymbol(const char* text, HostSymbol* symbol) override {
        // __func__ is the plain method name, here "TextToSymbol". The host decides by it whether
        // to refuse the call, so renaming a method changes what a refusal must be called.
        return Serve(__func__, [&] { *symbol = Name(text).symbol; });
    }
    HRESULT __stdcall SymbolToText(HostSymbol symbol, char* buffer, std::int32_t size) override {
        // Too long a text is cut without an error: a size of 4 turns "score" into "sco" and a
        // terminator. A size of zero or less leaves the buffer untouched.
        return Serve(__func__, [&] { CopyInto(Known(symbol).Text(), buffer, size); });
    }
    HRESULT __stdcall KindOf(const HostValue* value, HostValueType* kind) override {
        return Serve(__func__, [&] { *kind = Value::Share(*value).kind(); });
    }
    HRESULT __stdcall AddRefValue(const HostValue* value) override {
        // The temporary drops its own hold when the statement ends, and the reference from Lend
        // stays behind as the library's.
        return Serve(__func__, [&] { Value::Share(*value).Lend(); });
    }
    HRESULT __stdcall ReleaseValue(const HostValue* value) override {
        // The adopted temporary takes over the library's reference and dies at once, which
        // completes the release.
        return Serve(__func__, [&] { Value::Adopt(*value); });
    }

    HRESULT __stdcall ReadInteger(const HostValue* value, std::int32_t* number) override {
        return Serve(__func__, [&] { *number = ToInteger(Value::Share(*value)); });
    }
    HRESULT __stdcall ReadSymbol(const HostValue* value, HostSymbol* symbol) override {
        return Serve(__func__, [&] { *symbol = Value::Share(*value).name().symbol; });
    }
    HRESULT __stdcall ReadFloat(const HostValue* value, double* number) override {
        return Serve(__func__, [&] { *number = Value::Share(*value).real(); });
    }
    HRESULT __stdcall ReadPoint(const HostValue* value, PointRecord* point) override {
        return Serve(__func__, [&] {
            *point = ReadCoordinates<PointRecord>(Value::Share(*value), HostValuePoint);
        });
    }
    HRESULT __stdcall ReadRect(const HostValue* value, RectRecord* rect) override {
        return Serve(__func__, [&] {
            *rect = ReadCoordinates<RectRecord>(Value::Share(*value), HostValueRect);
        });
    }

    HRESULT __stdcall TextLength(const HostValue* value, std::int32_t* bytes) override {
        // The terminator is not counted. For "score" this gives 5, and CopyText needs a size of 6
        // to copy it whole.
        return Serve(__func__, [&] { *bytes = Value::Share(*value).text().size(); });
    }
    HRESULT __stdcall CopyText(const HostValue* value, char* buffer, std::int32_t size) override {
        return Serve(__func__, [&] { CopyInto(Value::Share(*value).text(), buffer, size); });
    }
    HRESULT __stdcall BorrowText(const HostValue* value, const char** text) override {
        return Serve(__func__, [&] {
            // The temporary's hold ends with this statement, so the cell lives on by the library's
            // own reference, which the library must keep while it uses the text.
            TextCell& cell = Value::Share(*value).As<TextCell>(HostErrStringExpected);
            Host::Current().CountAllocation();
            // In a strict profile the library reads a separate copy instead of the cell's own
            // string. Further borrowers share the copy made for the first one.
            if (Host::Current().profile.strict && !cell.borrowedCopy) {
                const std::span copy =
                    cell.borrowedCopy.emplace(cell.text.size() + 1, true).Bytes();
                CopyInto(cell.text, copy.data(), copy.size());
            }
            *text = cell.borrowedCopy ? cell.borrowedCopy->Bytes().data() : cell.text.c_str();
            // Counted after the steps that can throw, so that a failed borrowing leaves nothing to
            // return.
            ++cell.borrowers;
            borrowedTexts.Lend();
        });
    }
    // Takes the text back even when it is told to refuse, as there is no second try.
    HRESULT __stdcall ReturnText(const HostValue* value) override {
        TextCell* cell = Value::Share(*value).Find<TextCell>();
        // Checked before the decrement, so an unmatched return is recorded as a fault and leaves
        // the counts alone.
        if (!cell || cell->borrowers == 0) {
            Ledger::Get().Fault("a text returned that was not borrowed");
            return HostErrBadValue;
        }
        borrowedTexts.Return();
        // The copy stays until the last borrower is done. After two borrowings the first return
        // leaves the count at 1 and the pointer still valid.
        if (--cell->borrowers == 0)
            cell->borrowedCopy.reset();
        // The work is already done; the empty body just lets a refusal give the library its error
        // code.
        return Serve(__func__, [] {});
    }

    HRESULT __stdcall MakeInteger(std::int32_t number, HostValue* value) override {
        // An integer lives in the raw words and needs no cell, so this goes through Serve and does
        // not count as an allocation; the same holds for symbols.
        return Serve(__func__, [&] { *value = Value(number).Lend(); });
    }
    HRESULT __stdcall MakeSymbol(HostSymbol symbol, HostValue* value) override {
        // A number that was never interned is refused here, before it can become a value without a
        // spelling.
        return Serve(__func__, [&] { *value = Symbol(Known(symbol)).Lend(); });
    }
    HRESULT __stdcall MakeFloat(double number, HostValue* value) override {
        return ServeNew(__func__, value, [&] { return Value(number); });
    }
    HRESULT __stdcall MakeText(const char* text, HostValue* value) override {
        return ServeNew(__func__, value, [&] { return Value(text); });
    }
    // The string keeps zero bytes inside it; only the last byte of the handle ends it.
    HRESULT __stdcall MakeTextFromHandle(HostHandle handle, HostValue* value) override {
        // A null handle gives void, not an empty string.
        if (!handle)
            return Serve(__func__, [&] { *value = VoidValue; });
        std::string text;
        // Taking over the handle is an operation with its own name, which can be refused
        // separately. It comes first, so once it succeeds the handle has changed hands even if
        // making the string is refused afterwards. S_OK is zero, so the branch is taken for
        // failures alone.
        if (const HRESULT code = Serve("TakeOverHandle", [&] { text = TakeOverHandle(handle); }))
            return code;
        // Removes a single zero byte: the bytes a, 0, b, 0 become a string of three bytes with the
        // zero still in the middle. A missing terminator is recorded, but the string is still made
        // from all the bytes.
        if (text.ends_with('\0'))
            text.pop_back();
        else
            Ledger::Get().Fault("a text handle without a terminator");
        return ServeNew(__func__, value, [&] { return Value(std::move(text)); });
    }
    HRESULT __stdcall MakePoint(const PointRecord* point, HostValue* value) override {
        // std::apply spreads the record's coordinates over the parameters of Point, where each
        // becomes an integer Value.
        return ServeNew(__func__, value, [&] { return std::apply(Point, *point); });
    }
    HRESULT __stdcall MakeRect(const RectRecord* rect, HostValue* value) override {
        return ServeNew(__func__, value, [&] { return std::apply(Rect, *rect); });
    }

private:
    static Name Known(HostSymbol symbol) {
        return Name(symbol).IsKnown() ? Name(symbol) : throw ScriptError(HostErrSymbolExpected);
    }

    // The number of borrowers is kept in the text's cell and this account is found by name, so a
    // text can be borrowed through one of the two value services and returned through the other.
    Ledger::Account& borrowedTexts = Ledger::Get()["borrowed texts"];
};

class Utilities final : public ValueService<IHostUtilities> {
public:
    Utilities() : ValueService("IHostUtilities") {}

    HRESULT __stdcall WriteMessage(const char* text) override {
        return Serve(__func__, [&] { Host::Current().messages.emplace_back(text); });
    }
    HRESULT __stdcall GetHostWindows(HWND* first, HWND* application) override {
        return Serve(__func__, [&] { Host::Current().GetWindows(*first, *application); });
    }
};

class Lists final : public Service<IHostLists> {
public:
    Lists() : Service("IHostLists") {}

    HRESULT __stdcall ListNew(HostValue* list) override {
        return ServeNew(__func__, list, [] { return List(); });
    }
    HRESULT __stdcall PropListNew(HostValue* list) override {
        return ServeNew(__func__, list, [] { return PropList(); });
    }
    HRESULT __stdcall ListAppend(const HostValue* list, const HostValue* item) override {
        return Serve(__func__, [&] {
            Host::Current().CountAllocation();
            // The list takes a hold of its own on the item. The library keeps its reference and
            // must still release it.
            Value::Share(*list).append(Value::Share(*item));
        });
    }
    HRESULT __stdcall PropListAdd(const HostValue* list, const HostValue* key,
                                  const HostValue* item) override {
        return Serve(__func__, [&] {
            Host::Current().CountAllocation();
            Value::Share(*list).addProp(Value::Share(*key), Value::Share(*item));
        });
    }

    // Returns the count itself and has no way to report an error, so it bypasses Serve. Anything
    // that is not a list gives 0, just like an empty list, while a point gives 2.
    std::int32_t __stdcall ListCount(const HostValue* list) override {
        const ListCell* cell = Value::Share(*list).Find<ListCell>();
        return cell ? cell->items.size() : 0;
    }
    HRESULT __stdcall ListGetAt(const HostValue* list, std::int32_t index,
                                HostValue* item) override {
        // The item comes with a reference of its own, to be released separately from the list.
        return Serve(__func__, [&] { *item = Value::Share(*list)[index].Lend(); });
    }
    HRESULT __stdcall ListSetAt(const HostValue* list, std::int32_t index,
                                const HostValue* item) override {
        return Serve(__func__, [&] { Value::Share(*list).setAt(index, Value::Share(*item)); });
    }
    HRESULT __stdcall PropNameAt(const HostValue* list, std::int32_t index,
                                 HostValue* key) override {
        return Serve(__func__, [&] { *key = Value::Share(*list).keyAt(index).Lend(); });
    }

    // The key must be a symbol, even for a property list; a string key fails with
    // HostErrSymbolExpected. Value::get then tells lists and objects apart.
    HRESULT __stdcall PropGet(const HostValue* listOrObject, const HostValue* key,
                              HostValue* item) override {
        return Serve(__func__, [&] {
            *item = Value::Share(*listOrObject).get(Value::Share(*key).name()).Lend();
        });
    }
    HRESULT __stdcall PropSet(const HostValue* listOrObject, const HostValue* key,
                              const HostValue* item) override {
        return Serve(__func__, [&] {
            Value::Share(*listOrObject).set(Value::Share(*key).name(), Value::Share(*item));
        });
    }
};

// Each of the two services knows only the values that were made from its own interface.
template <class Interface, class Object, InterfacePtr<Object> ValueObjectCell::*Field>
class ObjectValueService : public Service<Interface> {
public:
    using Service<Interface>::Service;

    // Answers without Serve. A value that holds no object for this interface gives a null pointer
    // and HostErrBadValue.
    HRESULT __stdcall ValueToXtraObject(const HostValue* value, Object** object) override {
        *object = InterfacePtr(ObjectOf(*value)).Detach();
        return *object ? S_OK : HostErrBadValue;
    }
    HRESULT __stdcall XtraObjectToValue(Object* object, HostValue* value) override {
        return ServeNew(__func__, value, [&] {
            // The cell has a pointer for either interface, and Field selects the one that this
            // service fills in and later reads.
            auto cell = std::make_unique<ValueObjectCell>();
            (*cell).*Field = InterfacePtr(object);
            return Value(std::move(cell));
        });
    }

protected:
    // The pointer is borrowed from the cell: the hold taken here ends on return, so it is good
    // only while something else keeps the value alive.
    static Object* ObjectOf(const HostValue& value) {
        const ValueObjectCell* cell = Value::Share(value).Find<ValueObjectCell>();
        return cell ? (cell->*Field).Get() : nullptr;
    }
};

using ObjectValues =
    ObjectValueService<IHostObjectValues, IXtraValueObject, &ValueObjectCell::object>;

class ObjectValues2 final
    : public ObjectValueService<IHostObjectValues2, IXtraValueObject2, &ValueObjectCell::object2> {
public:
    using ObjectValueService::ObjectValueService;

    std::int32_t __stdcall IsXtraObjectValue(const HostValue* value) override {
        // A plain yes or no, 1 or 0, and not a result code. A value made through the first
        // interface gives 0.
        return ObjectOf(*value) != nullptr;
    }
};

}  // namespace

// The list passed in becomes the owner of the services. The names given here, and in the
// constructors of Utilities and Lists, are those under which the ledger follows their references.
void AddValueServices(Services& services) {
    services.push_back(std::make_unique<ValueService<IHostValues>>("IHostValues"));
    services.push_back(std::make_unique<Utilities>());
    services.push_back(std::make_unique<Lists>());
    services.push_back(std::make_unique<ObjectValues>("IHostObjectValues"));
    services.push_back(std::make_unique<ObjectValues2>("IHostObjectValues2"));
}

}  // namespace standin
