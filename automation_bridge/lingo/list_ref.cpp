#include "automation_bridge/lingo/list_ref.h"

#include <algorithm>

CListRef CListRef::NewList(const CXtraServices& services, CValueHolder& into) {
    into.Make([&](HostValue* made) { return services.hostLists->ListNew(made); });
    return {services, into.Get()};
}

CListRef CListRef::NewPropList(const CXtraServices& services, CValueHolder& into) {
    into.Make([&](HostValue* made) { return services.hostLists->PropListNew(made); });
    return {services, into.Get()};
}

CListRef CListRef::NewPoint(const CXtraServices& services, CValueHolder& into) {
    constexpr PointRecord Origin{};
    into.Make([&](HostValue* made) { return services.hostValues->MakePoint(&Origin, made); });
    return {services, into.Get()};
}

CListRef CListRef::NewRect(const CXtraServices& services, CValueHolder& into) {
    constexpr RectRecord Empty{};
    into.Make([&](HostValue* made) { return services.hostValues->MakeRect(&Empty, made); });
    return {services, into.Get()};
}

std::int32_t CListRef::Count() const {
    return std::max(services.hostLists->ListCount(&list), 0);
}

CValueHolder CListRef::GetAt(std::int32_t position) const {
    CValueHolder item = services.NewValue();
    item.Make([&](HostValue* got) { return services.hostLists->ListGetAt(&list, position, got); });
    return item;
}

CValueHolder CListRef::KeyAt(std::int32_t position) const {
    CValueHolder key = services.NewValue();
    key.Make([&](HostValue* got) { return services.hostLists->PropNameAt(&list, position, got); });
    return key;
}

void CListRef::SetAt(std::int32_t position, const CValueHolder& item) const {
    ThrowIfFailed(services.hostLists->ListSetAt(&list, position, item.Address()));
}

void CListRef::Append(const CValueHolder& item) const {
    ThrowIfFailed(services.hostLists->ListAppend(&list, item.Address()));
}

void CListRef::AddProp(HostSymbol key, const CValueHolder& item) const {
    CValueHolder symbol = services.NewValue();
    symbol.SetSymbol(key);
    AddPropRaw(symbol, item);
}

void CListRef::AddPropByName(const char* key, const CValueHolder& item) const {
    CValueHolder symbol = services.NewValue();
    symbol.SetSymbolByName(key);
    AddPropRaw(symbol, item);
}

void CListRef::AddPropRaw(const CValueHolder& key, const CValueHolder& item) const {
    ThrowIfFailed(services.hostLists->PropListAdd(&list, key.Address(), item.Address()));
}
