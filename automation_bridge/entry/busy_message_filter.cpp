#include "automation_bridge/entry/busy_message_filter.h"

#include <oledlg.h>

#include "automation_bridge/entry/pending_input.h"

namespace {

// Answers of RetryRejectedCall.
constexpr DWORD CancelCall = static_cast<DWORD>(-1);
constexpr DWORD RetryAtOnce = 0;
constexpr DWORD RetryDelay = 200;

// Milliseconds until the user is asked: while the server is busy, and when the user insists.
constexpr DWORD BusyPatience = 10'000;
constexpr DWORD InputPatience = 3'000;

}  // namespace

HRESULT CBusyMessageFilter::QueryInterface(REFIID interfaceId, void** object) {
    const bool isOffered = interfaceId == IID_IUnknown || interfaceId == IID_IMessageFilter;
    *object = isOffered ? ComPtr<IMessageFilter>(this).Detach() : nullptr;
    return isOffered ? S_OK : E_NOINTERFACE;
}

ULONG CBusyMessageFilter::Release() {
    const ULONG remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

DWORD CBusyMessageFilter::RetryRejectedCall(HTASK callee, DWORD elapsed, DWORD rejectType) {
    if (rejectType == SERVERCALL_REJECTED)
        return CancelCall;
    const ComPtr<IMessageFilter> keepFilter(this);

    // 0 asks for the dialog, so a handler that answers nothing has not decided. COM would take an
    // answer below -1 for a wait of weeks.
    const std::optional answer = Ask(Sym_ServerBusy, elapsed, std::nullopt, std::nullopt);
    if (answer && *answer != 0)
        return *answer < 0 ? CancelCall : *answer;
    if (!answer && elapsed < BusyPatience)
        return RetryDelay;
    // The dialog lets windows paint that are not all ours; a crash in one counts as a cancel.
    UINT choice = OLEUI_CANCEL;
    IgnoringErrors([&] { choice = ShowBusyDialog(callee); });
    return choice == OLEUI_CANCEL ? CancelCall : RetryAtOnce;
}

DWORD CBusyMessageFilter::MessagePending(HTASK callee, DWORD elapsed, DWORD) {
    if (inMessagePending)
        return PENDINGMSG_WAITDEFPROCESS;
    const ComPtr<IMessageFilter> keepFilter(this);

    // Window procedures run here, the host's and others' alike, and in the dialog. A crash in one
    // ends this look at the input, under a guard below what is held, and not the wait, whose frames
    // are COM's.
    IgnoringErrors([&] {
        if (const std::optional inputKind = FindPendingInput()) {
            WhileSet(inMessagePending, [&] {
                const std::optional answer = Ask(Sym_MessagePending, elapsed, *inputKind, 0);
                if (answer ? *answer != 0 : elapsed > InputPatience) {
                    FlushInput();
                    ShowBusyDialog(callee);
                }
            });
        }
        FlushInput();
        DispatchPaintMessages();
    });
    return PENDINGMSG_WAITNOPROCESS;
}

std::optional<std::int32_t> CBusyMessageFilter::Ask(SymbolId handler, DWORD elapsed,
                                                    std::optional<std::int32_t> inputKind,
                                                    std::optional<std::int32_t> unreadable) const {
    std::optional<std::int32_t> answer;
    if (!owner || busyHandler.IsEmpty())
        return answer;
    IgnoringErrors([&] {
        // The handler may set another in its place.
        const InterfacePtr keepOwner = owner->KeepAlive();
        CValueHolder object = owner->NewValue();
        CValueHolder time = owner->NewValue();
        CValueHolder kind = owner->NewValue();
        CValueHolder result = owner->NewValue();
        object.Share(busyHandler.Get());
        time.SetInteger(elapsed);
        kind.SetInteger(inputKind.value_or(0));

        const HostSymbol name = session.GetSymbol(handler);
        if (inputKind ? owner->InvokeHandler(name, {object.Get(), time.Get(), kind.Get()}, &result)
                      : owner->InvokeHandler(name, {object.Get(), time.Get()}, &result)) {
            std::int32_t number = 0;
            const bool isRead = owner->hostValues->ReadInteger(result.Address(), &number) == S_OK;
            answer = isRead ? number : unreadable;
        }
    });
    return answer;
}

UINT CBusyMessageFilter::ShowBusyDialog(HTASK callee) const {
    OLEUIBUSYA dialog{};
    static_assert(sizeof dialog == 44);
    dialog.cbStruct = sizeof dialog;
    dialog.dwFlags = BZ_DISABLECANCELBUTTON;
    dialog.hWndOwner = owner ? owner->GetAppWindow() : nullptr;
    dialog.hTask = callee;
    return OleUIBusyA(&dialog);
}
