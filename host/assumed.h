#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "host/guid.h"
#include "host/values.h"

// ASSUMED. Nothing in this header has been checked against a real host. The libraries and the
// stand-in host both take it from here, so whoever has the host has this one place to correct.
//
// Besides the declarations below, it is assumed that:
//  - every interface method, callback and export is __stdcall, and exports are undecorated;
//  - scalars go by value; IDs, records and HostValues by pointer; out-parameters come last;
//  - an interface object holds one reference to `owner` and passes it the interface IDs that it
//    does not answer itself, and the host destroys the instance when `owner`'s count reaches zero;
//  - IHostValues::MakeTextFromHandle takes the handle over even when it fails;
//  - the handle that IHostMedia gives for a value is a copy, which the caller disposes of.

struct IMoaUnknown;
struct IHostCallback;
struct IHostAllocator;

// The start of every instance record, filled by the host. The rest of a record starts zeroed.
struct InstanceHeader {
    IMoaUnknown* owner;  // the host's object for this instance
    std::uint32_t hostPrivate[3];
    IHostCallback* hostCallback;
    IHostAllocator* hostAllocator;
};
static_assert(sizeof(InstanceHeader) == 24);

using CreateCallback = HRESULT(__stdcall*)(InstanceHeader*);
using DestroyCallback = void(__stdcall*)(InstanceHeader*);

struct ClassInfoEntry {
    GUID classId;
    std::uint32_t classVersion;
    GUID interfaceId;
    std::uint32_t interfaceVersion;
};
static_assert(sizeof(ClassInfoEntry) == 40);

extern "C" {
HRESULT __stdcall DllGetClassForm(const GUID* classId, std::int32_t* recordSize,
                                  CreateCallback* create, DestroyCallback* destroy);
HRESULT __stdcall DllGetClassInfo(IHostAllocator* allocator, ClassInfoEntry** entries);
HRESULT __stdcall DllGetInterface(InstanceHeader* instance, const GUID* classId,
                                  const GUID* interfaceId, void** object);
HRESULT __stdcall DllGetClassObject(REFCLSID classId, REFIID interfaceId, void** object);
HRESULT __stdcall DllCanUnloadNow();
}

// The ID by which an object is asked for its identity.
constexpr GUID MoaUnknownIid = "00000000-0000-0000-C000-000000000046"_guid;

// Slot 7 of IHostRuntime.
#define HOST_RUNTIME_EXPAND_PATH \
    virtual HRESULT __stdcall ExpandPath(const char* text, char* buffer, std::int32_t size) = 0

// Records that the host fills and whose full size is not known. Each has room to spare.

struct PixelLock {
    std::uint8_t* pixels;
    std::uint32_t hostPrivate[31];
};

struct MemberRef {
    std::uint32_t hostPrivate[16];
};

struct MediaRequest {
    HostSymbol label;
    HostSymbol format;
    HostHandle media;
    std::uint32_t hostPrivate[13];
};
static_assert(offsetof(MediaRequest, media) == 8);

struct StageWindowInfo {
    std::int32_t kind;
    std::uint32_t hostPrivate;
    HWND window;
    std::uint32_t spare[29];
};
static_assert(offsetof(StageWindowInfo, window) == 8);
