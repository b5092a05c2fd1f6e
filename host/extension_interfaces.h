#pragma once

#include <cstdint>

#include "host/moa_unknown.h"
#include "host/values.h"

// The interfaces that an extension implements and the host calls.

struct IHostRegistryCache;
struct IHostRegistryDict;

struct IMoaRegister : IMoaUnknown {
    static constexpr GUID Iid = "AC3E7803-0002-8FE5-0000-080007160DC3"_guid;

    virtual HRESULT __stdcall Register(IHostRegistryCache* cache, IHostRegistryDict* xtraDict) = 0;
};

struct IMoaMmXScript : IMoaUnknown {
    static constexpr GUID Iid = "AC401FB6-0001-F9B0-0000-0800072C6326"_guid;

    virtual HRESULT __stdcall Call(CallInfo* call) = 0;
};

struct IXtraAttach : IMoaUnknown {
    static constexpr GUID Iid = "AA3E3B1E-4773-11CF-824E-00009403C70F"_guid;

    virtual HRESULT __stdcall AttachHost() = 0;
};

// An argument of a reserved operation: one word whose meaning no extension knows.
using ReservedWord = std::uint32_t;

// Slots 6 to 14 of both interfaces of an object that Lingo holds as a value.
template <class FirstSlots>
struct ValueObjectOperations : FirstSlots {
    virtual HRESULT __stdcall GetItem(HostSymbol property, std::int32_t* count) = 0;
    virtual HRESULT __stdcall GetProp(const HostValue* self, HostSymbol property,
                                      std::int32_t indexCount, const HostValue* indexes,
                                      HostValue* result) = 0;
    virtual HRESULT __stdcall SetProp(HostSymbol property, std::int32_t indexCount,
                                      const HostValue* indexes, const HostValue* value) = 0;
    virtual HRESULT __stdcall GetPropForward(const HostValue* self, HostSymbol property,
                                             std::int32_t indexCount, const HostValue* indexes,
                                             HostValue* result) = 0;
    virtual HRESULT __stdcall ReservedOp5(ReservedWord, ReservedWord) = 0;
    virtual HRESULT __stdcall ReservedOp6(ReservedWord) = 0;
    virtual HRESULT __stdcall ReservedOp7(ReservedWord) = 0;
    virtual HRESULT __stdcall ReservedOp8(ReservedWord) = 0;
    virtual HRESULT __stdcall Call(CallInfo* call) = 0;
};

struct XtraValueObjectFirstSlots : IMoaUnknown {
    virtual HRESULT __stdcall ReservedOp1(ReservedWord* out) = 0;
    virtual HRESULT __stdcall ReservedOp2(ReservedWord, ReservedWord) = 0;
    virtual HRESULT __stdcall ReservedOp3(ReservedWord, ReservedWord) = 0;
};

struct IXtraValueObject : ValueObjectOperations<XtraValueObjectFirstSlots> {
    static constexpr GUID Iid = "52514F40-1755-11D2-912B-00A0C90587DB"_guid;
};

struct XtraValueObject2FirstSlots : IMoaUnknown {
    virtual HRESULT __stdcall RefusedOp(ReservedWord) = 0;
    virtual HRESULT __stdcall ReservedOp1(ReservedWord* out) = 0;
    virtual HRESULT __stdcall ReservedOp4(ReservedWord, ReservedWord) = 0;
};

struct IXtraValueObject2 : ValueObjectOperations<XtraValueObject2FirstSlots> {
    static constexpr GUID Iid = "D9484A7A-D855-11D3-A49F-009027765A07"_guid;

    virtual HRESULT __stdcall ReservedOp9(ReservedWord, ReservedWord) = 0;
    virtual HRESULT __stdcall GetStringValue(HostValue* result) = 0;
    virtual HRESULT __stdcall GetIlk(HostSymbol* ilk) = 0;
    virtual HRESULT __stdcall ReservedOp10(ReservedWord) = 0;
    virtual HRESULT __stdcall ReservedOp11(ReservedWord) = 0;
    virtual HRESULT __stdcall ReservedOp12(ReservedWord) = 0;
};
