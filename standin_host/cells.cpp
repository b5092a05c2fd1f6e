/*
 * Carries out what a script asks of a counted value: finding list items, sending messages to
 * objects, and reading or writing their properties. Script objects answer from their own maps,
 * while value objects and xtras pass the request on to library code. A missing item, handler or
 * interface becomes a ScriptError, and the code a library returns goes through
 * ThrowIfScriptFailed. Abandon cuts an object's ties while its library is still loaded.
 */
#include "standin_host/cells.h"

#include <algorithm>

#include "standin_host/library.h"

namespace standin {
namespace {

// The second interface wins when both are set. The operation is compiled for both types, so a
// generic lambda must return the same type for each.
template <class Operation>
auto ThroughInterface(const ValueObjectCell& cell, Operation operation) {
    if (cell.object2)
        return operation(*cell.object2);
    if (cell.object)
        return operation(*cell.object);
    throw ScriptError(HostErrNoObject);
}

// Returns a reference into the map, so Set can assign through it. An unknown name throws and is
// never added.
template <class Map>
auto& Lookup(Map& map, Name name, HRESULT otherwise) {
    const auto found = map.find(name);
    return found != map.end() ? found->second : throw ScriptError(otherwise);
}

}  // namespace

std::size_t ListCell::IndexOf(std::int32_t position) const {
    // Positions count from 1: in a list of three, 3 gives index 2, while 0 and 4 throw. The signed
    // size keeps a negative position from turning into a huge one.
    if (position < 1 || position > std::ssize(items))
        throw ScriptError(HostErrBadValue);
    return position - 1;
}

Value& ListCell::ItemNamed(const Value& key) {
    // A key and its item share an index in the two vectors, so they must grow and shrink together.
    // Of equal keys the first wins.
    const auto found = std::ranges::find(keys, key);
    if (found == keys.end())
        throw ScriptError(HostErrPropertyNotFound);
    return items[found - keys.begin()];
}

Value ObjectCell::Get(const Value&, Name, std::span<const Value>) {
    throw ScriptError(HostErrPropertyNotFound);
}

void ObjectCell::Set(Name, std::span<const Value>, const Value&) {
    throw ScriptError(HostErrPropertyNotFound);
}

Value ScriptCell::Send(Name method, std::span<const Value> meAndArgs) {
    // A copy, since a handler may replace itself.
    const Handler handler = Lookup(handlers, method, HostErrMethodNotFound);
    return handler(meAndArgs);
}

Value ScriptCell::Get(const Value&, Name property, std::span<const Value>) {
    return Lookup(properties, property, HostErrPropertyNotFound);
}

void ScriptCell::Set(Name property, std::span<const Value>, const Value& value) {
    Lookup(properties, property, HostErrPropertyNotFound) = value;
}

void ScriptCell::Abandon() {
    // The exchange empties the map before the old entries die, so code that runs while they are
    // destroyed finds nothing half deleted here.
    std::exchange(handlers, {});
    std::exchange(properties, {});
}

Value ValueObjectCell::Send(Name method, std::span<const Value> meAndArgs) {
    return ThroughInterface(
        *this, [&](auto& target) { return RunCall(target, method.symbol, meAndArgs); });
}

Value ValueObjectCell::Get(const Value& me, Name property, std::span<const Value> indexes) {
    HostValue raw = VoidValue;
    const HRESULT code = ThroughInterface(*this, [&](auto& target) {
        return target.GetProp(&me.Raw(), property.symbol, indexes.size(), RawValues(indexes), &raw);
    });
    // Adopted before the code is checked, so that a value left by a failed call is still released.
    Value result = Value::Adopt(raw);
    ThrowIfScriptFailed(code);
    return result;
}

void ValueObjectCell::Set(Name property, std::span<const Value> indexes, const Value& value) {
    ThrowIfScriptFailed(ThroughInterface(*this, [&](auto& target) {
        return target.SetProp(property.symbol, indexes.size(), RawValues(indexes), &value.Raw());
    }));
}

std::int32_t ValueObjectCell::CountOf(Name property) {
    std::int32_t count = 0;
    ThrowIfScriptFailed(ThroughInterface(
        *this, [&](auto& target) { return target.GetItem(property.symbol, &count); }));
    return count;
}

InterfacePtr<IXtraValueObject2> ValueObjectCell::SecondInterface() const {
    InterfacePtr<IXtraValueObject2> second;
    ThrowIfScriptFailed(
        ThroughInterface(*this, [&](auto& target) { return second.QueryFrom(target); }));
    return second;
}

Value XtraCell::Send(Name method, std::span<const Value> meAndArgs) {
    // After Abandon there is no library, and every message ends as an unknown method.
    const Method* declared = library ? library->FindMethod(method) : nullptr;
    if (!declared)
        throw ScriptError(HostErrMethodNotFound);
    if (declared->selector != NewSelector) {
        // A global method does not expect the object it was sent to: for {xtra, 5} it gets {5}.
        // Without a script of its own, the xtra uses the library's shared one.
        return RunCall(script ? *script : library->SharedScript(), declared->selector,
                       meAndArgs.subspan(declared->isGlobal ? 1 : 0));
    }

    // `new` owns the new `me`. It becomes the result unless `new` releases it and makes another.
    std::vector<Value> args(meAndArgs.begin(), meAndArgs.end());
    const InterfacePtr<IMoaMmXScript> child = library->NewScript();
    args[0] = Value(std::make_unique<XtraCell>(*library, child));
    // This reference is for `new` to own, apart from the one in args. If the result is void,
    // adopting it below makes `me` the result.
    const HostValue me = args[0].Lend();
    Value result = RunCall(*child, NewSelector, args);
    return result.isVoid() ? Value::Adopt(me) : result;
}

void XtraCell::Abandon() {
    library = nullptr;
    script.Reset();
}

}  // namespace standin
