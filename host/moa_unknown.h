#pragma once

#include <windows.h>

#include "host/assumed.h"

// Slots 0 to 2 of every interface between the host and an extension. An interface has no virtual
// destructor and no overloads, so its methods sit in the order in which they are declared.
struct IMoaUnknown {
    static constexpr GUID Iid = MoaUnknownIid;

    virtual HRESULT __stdcall QueryInterface(const GUID* interfaceId, void** object) = 0;
    virtual ULONG __stdcall AddRef() = 0;
    virtual ULONG __stdcall Release() = 0;
};

// HOST_UNUSED_SLOTS(4, 5) fills slots that no extension calls, up to sixteen at a time.
#define HOST_UNUSED_SLOTS(...) HOST_RESCAN(HOST_RESCAN_4(HOST_UNUSED_SLOT(__VA_ARGS__)))

// clang-format off
#define HOST_UNUSED_SLOT(slot, ...)               \
    virtual void __stdcall UnusedSlot##slot() {}  \
    __VA_OPT__(HOST_UNUSED_SLOT_LATER HOST_NO_ARGUMENTS (__VA_ARGS__))
// clang-format on
#define HOST_UNUSED_SLOT_LATER() HOST_UNUSED_SLOT
#define HOST_NO_ARGUMENTS ()
#define HOST_RESCAN(...) HOST_RESCAN_4(HOST_RESCAN_4(HOST_RESCAN_4(__VA_ARGS__)))
#define HOST_RESCAN_4(...) HOST_RESCAN_1(HOST_RESCAN_1(HOST_RESCAN_1(__VA_ARGS__)))
#define HOST_RESCAN_1(...) __VA_ARGS__
