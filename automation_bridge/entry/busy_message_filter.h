#pragma once

#include <windows.h>

#include <objidl.h>

#include <cstdint>
#include <optional>

#include "automation_bridge/lingo/xtra_services.h"
#include "automation_bridge/session/com_session.h"
#include "host/interface_object.h"

// What COM asks while Lingo waits for a server in another process: whether to try a busy server
// again, and what to do with the user's input meanwhile. A Lingo busy handler may decide both.
class CBusyMessageFilter final : public IMessageFilter {
public:
    // All three stay the owner's, and the busy handler is read afresh each time.
    CBusyMessageFilter(const CXtraServices& owner, const CComSession& session,
                       const CValueHolder& busyHandler)
        : owner(&owner), session(session), busyHandler(busyHandler) {}

    // Somebody who has replaced the filter may put it back after its owner is gone.
    void Detach() { owner = nullptr; }

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) override;
    ULONG __stdcall AddRef() override { return ++refCount; }
    ULONG __stdcall Release() override;

    DWORD __stdcall HandleInComingCall(DWORD, HTASK, DWORD, INTERFACEINFO*) override {
        return SERVERCALL_ISHANDLED;
    }
    DWORD __stdcall RetryRejectedCall(HTASK callee, DWORD elapsed, DWORD rejectType) override;
    DWORD __stdcall MessagePending(HTASK callee, DWORD elapsed, DWORD) override;

private:
    ~CBusyMessageFilter() = default;

    // Nothing when there is no busy handler or its call fails; an answer that is no integer counts
    // as `unreadable`.
    std::optional<std::int32_t> Ask(SymbolId handler, DWORD elapsed,
                                    std::optional<std::int32_t> inputKind,
                                    std::optional<std::int32_t> unreadable) const;
    UINT ShowBusyDialog(HTASK callee) const;

    LibraryInUse libraryInUse;
    ULONG refCount = 1;
    const CXtraServices* owner;
    const CComSession& session;
    const CValueHolder& busyHandler;
    bool inMessagePending = false;
};
