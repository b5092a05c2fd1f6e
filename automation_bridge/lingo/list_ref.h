#pragma once

#include <cstdint>

#include "automation_bridge/lingo/value_holder.h"
#include "automation_bridge/lingo/xtra_services.h"

// Works on a list, property list, point or rect that somebody else keeps alive. Positions count
// from 1. What the host refuses is raised.
class CListRef {
public:
    CListRef(const CXtraServices& services, const HostValue& list)
        : services(services), list(list) {}

    // Each makes an empty or zero one in the holder.
    static CListRef NewList(const CXtraServices& services, CValueHolder& into);
    static CListRef NewPropList(const CXtraServices& services, CValueHolder& into);
    static CListRef NewPoint(const CXtraServices& services, CValueHolder& into);
    static CListRef NewRect(const CXtraServices& services, CValueHolder& into);

    std::int32_t Count() const;
    CValueHolder GetAt(std::int32_t position) const;
    CValueHolder KeyAt(std::int32_t position) const;

    void SetAt(std::int32_t position, const CValueHolder& item) const;
    void Append(const CValueHolder& item) const;
    void AddProp(HostSymbol key, const CValueHolder& item) const;
    void AddPropByName(const char* key, const CValueHolder& item) const;
    void AddPropRaw(const CValueHolder& key, const CValueHolder& item) const;

private:
    const CXtraServices& services;
    HostValue list;
};
