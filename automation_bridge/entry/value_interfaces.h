#pragma once

#include <memory>

#include "automation_bridge/entry/wrapper_kinds.h"
#include "automation_bridge/lingo/arguments.h"
#include "host/boundary.h"
#include "host/extension_interfaces.h"
#include "host/interface_object.h"

// The two interfaces of the value class, which pass the host's calls on to the wrapper.

struct ValueInstance : InstanceHeader {
    std::unique_ptr<CValueObjectBase> wrapper;  // made by the first SetProp
};
static_assert(sizeof(ValueInstance) == 28);

// The slots that the two have in common.
template <class Interface>
class ValueInterface : public InterfaceObject<Interface, ValueInstance> {
public:
    using InterfaceObject<Interface, ValueInstance>::InterfaceObject;

    HRESULT __stdcall GetItem(HostSymbol property, std::int32_t* count) final {
        return Forward([&](auto& wrapper) { return wrapper.GetItem(property, *count); });
    }
    HRESULT __stdcall GetProp(const HostValue* self, HostSymbol property, std::int32_t indexCount,
                              const HostValue* indexes, HostValue* result) final {
        return Forward([&](auto& wrapper) {
            return wrapper.GetProp(self, property, ValuesOf(indexes, indexCount), *result);
        });
    }
    HRESULT __stdcall GetPropForward(const HostValue* self, HostSymbol property,
                                     std::int32_t indexCount, const HostValue* indexes,
                                     HostValue* result) final {
        return GetProp(self, property, indexCount, indexes, result);
    }
    HRESULT __stdcall SetProp(HostSymbol property, std::int32_t indexCount,
                              const HostValue* indexes, const HostValue* value) override {
        return Forward([&](auto& wrapper) {
            return wrapper.SetProp(property, ValuesOf(indexes, indexCount),
                                   value ? *value : VoidValue);
        });
    }
    HRESULT __stdcall Call(CallInfo* call) final {
        return Forward([&](auto& wrapper) { return wrapper.Call(*call); });
    }

    HRESULT __stdcall ReservedOp1(ReservedWord* out) final {
        *out = 0;
        return Reserved();
    }
    HRESULT __stdcall ReservedOp5(ReservedWord, ReservedWord) final { return Reserved(); }
    HRESULT __stdcall ReservedOp6(ReservedWord) final { return Reserved(); }
    HRESULT __stdcall ReservedOp7(ReservedWord) final { return Reserved(); }
    HRESULT __stdcall ReservedOp8(ReservedWord) final { return Reserved(); }

protected:
    template <class Operation>
    HRESULT Forward(Operation operation) {
        CValueObjectBase* wrapper = this->instance.wrapper.get();
        if (!wrapper)
            return HostErrNoObject;
        const InterfacePtr keepWrapper = wrapper->KeepAlive();
        return AtHostBoundary([&] { return operation(*wrapper); });
    }

    HRESULT Reserved() const {
        return this->instance.wrapper ? HostErrNotImplemented : HostErrNoObject;
    }
};

class ValueObject final : public ValueInterface<IXtraValueObject> {
public:
    using ValueInterface::ValueInterface;

    // On an instance without a wrapper, the property is the kind of wrapper to make.
    HRESULT __stdcall SetProp(HostSymbol property, std::int32_t indexCount,
                              const HostValue* indexes, const HostValue* value) override {
        if (instance.wrapper)
            return ValueInterface::SetProp(property, indexCount, indexes, value);
        return AtHostBoundary([&] {
            instance.wrapper = NullWhenOutOfMemory(
                [&] { return CreateWrapperObject(instance, static_cast<WrapperKind>(property)); });
            return instance.wrapper ? S_OK : HostErrNoObject;
        });
    }

    HRESULT __stdcall ReservedOp2(ReservedWord, ReservedWord) override { return Reserved(); }
    HRESULT __stdcall ReservedOp3(ReservedWord, ReservedWord) override { return Reserved(); }
};

class ValueObject2 final : public ValueInterface<IXtraValueObject2> {
public:
    using ValueInterface::ValueInterface;

    HRESULT __stdcall GetStringValue(HostValue* result) override {
        return Forward([&](auto& wrapper) { return wrapper.GetStringValue(*result); });
    }
    HRESULT __stdcall GetIlk(HostSymbol* ilk) override {
        return Forward([&](auto& wrapper) { return wrapper.GetIlk(*ilk); });
    }

    HRESULT __stdcall RefusedOp(ReservedWord) override { return HostErrNoObject; }
    HRESULT __stdcall ReservedOp4(ReservedWord, ReservedWord) override { return Reserved(); }
    HRESULT __stdcall ReservedOp9(ReservedWord, ReservedWord) override { return Reserved(); }
    HRESULT __stdcall ReservedOp10(ReservedWord) override { return Reserved(); }
    HRESULT __stdcall ReservedOp11(ReservedWord) override { return Reserved(); }
    HRESULT __stdcall ReservedOp12(ReservedWord) override { return Reserved(); }
};
