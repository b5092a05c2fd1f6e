#pragma once

#include <concepts>

#include "file_io/files/file_result.h"
#include "file_io/files/services.h"
#include "host/owned_value.h"

// Lingo values for the formats that hold lists.

using LingoValue = OwnedValue<IHostUtilities>;

// While a list is built, a host that refuses has run out of memory. These two take exactly the
// host's HRESULT, which succeeds only as S_OK: a bool would convert to one and read inverted.
inline void RequireMade(std::same_as<HRESULT> auto code) {
    Require(code == S_OK, FileResultOutOfMemory);
}

// While a list is taken apart to be written, a host that refuses fails the write.
inline void RequireRead(std::same_as<HRESULT> auto code) {
    Require(code == S_OK, FileResultWriteFailed);
}

// The value that an operation of the host makes: MakeValue(lists, &IHostLists::ListNew).
template <class Service, class Operation, class... Args>
LingoValue MakeValue(Service& service, Operation operation, Args... args) {
    LingoValue value(*Services().hostUtilities);
    RequireMade((service.*operation)(args..., value.Receive()));
    return value;
}

// The same for the operations that every host has.
template <class Operation, class... Args>
requires std::is_member_function_pointer_v<Operation> LingoValue MakeValue(Operation operation,
                                                                           Args... args) {
    return MakeValue(*Services().hostUtilities, operation, args...);
}

inline LingoValue MakeVoidValue() {
    return MakeValue(&IHostUtilities::MakeTextFromHandle, nullptr);
}

inline LingoValue MakeSymbolValue(const char* name) {
    HostSymbol symbol = 0;
    RequireMade(Services().hostUtilities->TextToSymbol(name, &symbol));
    return MakeValue(&IHostUtilities::MakeSymbol, symbol);
}

inline LingoValue MakeEmptyList() {
    return MakeValue(*Services().hostLists, &IHostLists::ListNew);
}

// Positions count from 1.
inline LingoValue ElementAt(const HostValue& list, std::int32_t position) {
    LingoValue element(*Services().hostUtilities);
    RequireRead(Services().hostLists->ListGetAt(&list, position, element.Receive()));
    return element;
}

inline std::int32_t CountOf(const HostValue& list) {
    const std::int32_t count = Services().hostLists->ListCount(&list);
    return count > 0 ? count : 0;
}

inline HostValueType KindOf(const HostValue& value) {
    HostValueType kind = HostValueVoid;
    RequireRead(Services().hostUtilities->KindOf(&value, &kind));
    return kind;
}

// What an operation of the host reads from a value.
template <class Record, class Service, class Operation>
Record ReadValue(Service& service, Operation operation, const HostValue& value) {
    Record record{};
    RequireRead((service.*operation)(&value, &record));
    return record;
}

template <class Record, class Operation>
Record ReadValue(Operation operation, const HostValue& value) {
    return ReadValue<Record>(*Services().hostUtilities, operation, value);
}
