#include "automation_bridge/lingo/xtra_object.h"

#include <iterator>

CXtraObject::CXtraObject(const CXtraServices& services, const HostValue& value) : self(value) {
    const auto& first = services.hostObjectValues;
    const auto& second = services.hostObjectValues2;
    if (first && first->ValueToXtraObject(&self, object.Receive()) == S_OK)
        return;
    if (second && second->IsXtraObjectValue(&self))
        second->ValueToXtraObject(&self, object2.Receive());
}

HRESULT CXtraObject::GetProp(HostSymbol property, CValueHolder& result) const {
    if (!*this)
        return HostErrNoObject;
    return result.TryMake([&](HostValue* got) {
        return object ? object->GetProp(&self, property, 0, nullptr, got)
                      : object2->GetProp(&self, property, 0, nullptr, got);
    });
}

HRESULT CXtraObject::Call(HostSymbol method, const HostValue& argument,
                          CValueHolder& result) const {
    if (!*this)
        return HostErrNoObject;
    const HostValue args[] = {self, argument};
    CallInfo call{{}, method, VoidValue, std::size(args), args};
    const HRESULT code = object ? object->Call(&call) : object2->Call(&call);
    *result.Receive() = call.result;
    return code;
}
