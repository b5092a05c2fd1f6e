/*
 * Declares the host's interfaces by the layout of their method tables, so that each call lands on
 * the right slot. The way in is the IHostCallback of the instance: services such as IHostRuntime
 * are queried from it by their Iid, and lead on to objects that have none, such as the movie, its
 * members and its stage. The order of the virtual functions is therefore fixed: a method or a
 * HOST_UNUSED_SLOTS line that is added, dropped or moved shifts those after it.
 */
#pragma once

#include <cstdint>

#include "host/extension_interfaces.h"
#include "host/moa_unknown.h"
#include "host/values.h"

// The host's services that are not about values: memory, registration, the movie and its windows.
// An interface written to an out-parameter is the caller's to release unless noted.

// Every instance has one; its QueryInterface gives the other services.
struct IHostCallback : IMoaUnknown {
    virtual HRESULT __stdcall CreateHostObject(const GUID* classId, const GUID* interfaceId,
                                               void** object) = 0;
};

struct IHostAllocator : IMoaUnknown {
    static constexpr GUID Iid = "3A698C20-39C3-101C-9A9F-0000C0DDAA4B"_guid;

    virtual void* __stdcall AllocBlock(std::uint32_t size) = 0;
    virtual void __stdcall FreeBlock(void* block) = 0;
};

struct IHostHandles : IMoaUnknown {
    static constexpr GUID Iid = "AB9D9921-7F02-2F99-487F-080007160DC3"_guid;

    virtual HostHandle __stdcall HandleNew(std::uint32_t size) = 0;
    virtual HostHandle __stdcall HandleNewAlt(std::uint32_t size) = 0;
    virtual void __stdcall HandleDispose(HostHandle handle) = 0;
    virtual std::uint32_t __stdcall HandleSize(HostHandle handle) = 0;
    // The numbers are slots. IMoaUnknown takes 0 to 2 and HandleNew to HandleSize take 3 to 6, so
    // 7 is held open and HandleLock lands on 8.
    HOST_UNUSED_SLOTS(7)
    virtual void* __stdcall HandleLock(HostHandle handle) = 0;
    virtual void __stdcall HandleUnlock(HostHandle handle) = 0;
};

enum AppInfoSelector : std::int32_t {
    AppInfoHostKind = 1,
    // CommonServices::Acquire compares this text with Director to decide which services it asks
    // for.
    AppInfoProductName = 5,
    AppInfoVersion = 6,
};

struct IHostAppInfo : IMoaUnknown {
    static constexpr GUID Iid = "ACC7E2B8-000A-B4D0-0000-080007160DC3"_guid;

    virtual HRESULT __stdcall QueryInfoText(AppInfoSelector selector, char* buffer,
                                            std::int32_t size) = 0;
};

// Held by two of the extensions, called by none.
struct IHostAuxServices : IMoaUnknown {
    static constexpr GUID Iid = "3F698780-32BE-11D0-8151-00AA005F3C08"_guid;
};

enum RegistryEntryType : std::int32_t {
    RegistryEntryBoolean = 6,  // size 1
    RegistryEntryText = 9,     // size 0
};

// Never released.
struct IHostRegistryDict : IMoaUnknown {
    HOST_UNUSED_SLOTS(3, 4, 5)
    virtual HRESULT __stdcall PutEntry(RegistryEntryType type, const void* data, std::int32_t size,
                                       const char* key) = 0;
};

struct IHostRegistryCache : IMoaUnknown {
    // The entry that comes back is an IHostRegistryDict, so it is an exception to the rule that
    // the caller releases what an out-parameter gives.
    HOST_UNUSED_SLOTS(3, 4, 5, 6)
    virtual HRESULT __stdcall AddClassEntry(IHostRegistryDict* xtraDict, const GUID* classId,
                                            const GUID* interfaceId, IHostRegistryDict** entry) = 0;
};

struct IHostMember : IMoaUnknown {
    HOST_UNUSED_SLOTS(3, 4)
    // Leaves a handle in the request, which the caller disposes of.
    virtual HRESULT __stdcall ReadMedia(MediaRequest* request) = 0;
};

struct IHostStage : IMoaUnknown {
    HOST_UNUSED_SLOTS(3, 4)
    virtual HRESULT __stdcall FillWindowInfo(StageWindowInfo* info) = 0;
};

struct IHostMovie : IMoaUnknown {
    // The movie comes from IHostRuntime::CurrentMovie, and the caller releases it as well as a
    // member or stage obtained from it.
    HOST_UNUSED_SLOTS(3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
    virtual HRESULT __stdcall MemberFromRef(const MemberRef* reference, IHostMember** member) = 0;
    HOST_UNUSED_SLOTS(18)
    virtual HRESULT __stdcall StageObject(IHostStage** stage) = 0;
};

struct IHostRuntime : IMoaUnknown {
    static constexpr GUID Iid = "AC401B78-0000-FA7D-0000-0800072C6326"_guid;

    HOST_UNUSED_SLOTS(3, 4)
    // The result may be null.
    virtual HRESULT __stdcall InvokeHandler(HostSymbol handler, std::int32_t argCount,
                                            const HostValue* args, HostValue* result) = 0;
    virtual HRESULT __stdcall CurrentMovie(IHostMovie** movie) = 0;
    // Has to follow CurrentMovie, which is slot 6, because the macro declares slot 7.
    HOST_RUNTIME_EXPAND_PATH;
};

// To read a member's media, ValueToMemberRef fills a reference, IHostMovie::MemberFromRef turns
// that into a member, InitMediaRequest prepares the request, and the member's ReadMedia leaves the
// handle in it.
struct IHostMemberUtils : IMoaUnknown {
    static constexpr GUID Iid = "AC96CFC0-0045-6597-0000-0040105023FB"_guid;

    virtual HRESULT __stdcall ValueToMemberRef(const HostValue* member, MemberRef* reference) = 0;
    // The ReservedWord parameters of the next method must stay: under __stdcall the callee removes
    // the arguments, so on 32-bit x86 a missing one would unbalance the stack.
    HOST_UNUSED_SLOTS(4)
    virtual HRESULT __stdcall InitMediaRequest(HostSymbol label, HostSymbol format, ReservedWord,
                                               ReservedWord, ReservedWord,
                                               MediaRequest* request) = 0;
};

struct IHostWindows : IMoaUnknown {
    static constexpr GUID Iid = "D9088161-32BF-11D0-8151-00AA005F3C08"_guid;

    HOST_UNUSED_SLOTS(3)
    virtual HRESULT __stdcall GetHostWindows(HWND* first, HWND* application) = 0;
};

// Made by IHostCallback::CreateHostObject.
struct IHostFileSpec : IMoaUnknown {
    static constexpr GUID ClassId = "D394EB1A-78EC-11D0-9037-00059A20195A"_guid;
    static constexpr GUID Iid = "A7EBAA8A-78EC-11D0-9037-00059A20195A"_guid;

    virtual HRESULT __stdcall SetPathText(const char* path) = 0;
    // Holds slots 4 to 14, which puts CheckIsFolder at 15 and CheckExists at 16. Neither takes a
    // path, so SetPathText comes first.
    HOST_UNUSED_SLOTS(4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14)
    virtual std::int32_t __stdcall CheckIsFolder() = 0;
    virtual std::int32_t __stdcall CheckExists() = 0;
};
