#include "automation_bridge/entry/pending_input.h"

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace {

constexpr UINT InputMessageTable[] = {
    WM_KEYDOWN,       WM_SYSKEYDOWN,      WM_LBUTTONDOWN,     WM_RBUTTONDOWN,     WM_MBUTTONDOWN,
    WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN,   WM_NCMBUTTONDOWN,   WM_LBUTTONDBLCLK,   WM_RBUTTONDBLCLK,
    WM_MBUTTONDBLCLK, WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, WM_NCMBUTTONDBLCLK,
};

struct MessageRange {
    UINT first;
    UINT last;

    bool Contains(UINT message) const { return message >= first && message <= last; }
};

constexpr MessageRange MouseMessages{WM_MOUSEMOVE, WM_MBUTTONDBLCLK};
constexpr MessageRange KeyboardMessages{WM_KEYDOWN, WM_SYSDEADCHAR + 1};

constexpr MessageRange PaintMessages{WM_PAINT, WM_PAINT};

// Windows hands out WM_QUIT whatever range is asked for. It is neither input nor ours to discard.
bool Peek(MSG& message, MessageRange range, UINT removal) {
    if (!PeekMessageA(&message, nullptr, range.first, range.last, removal | PM_NOYIELD))
        return false;
    if (message.message == WM_QUIT && removal == PM_REMOVE)
        PostQuitMessage(message.wParam);
    return message.message != WM_QUIT;
}

using WindowList = std::vector<HWND>;

BOOL CALLBACK NoteIfUnpainted(HWND window, LPARAM windows) {
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
        GetUpdateRect(window, nullptr, FALSE))
        reinterpret_cast<WindowList*>(windows)->push_back(window);
    return TRUE;
}

BOOL CALLBACK NoteUnpaintedFamily(HWND window, LPARAM windows) {
    NoteIfUnpainted(window, windows);
    EnumChildWindows(window, NoteIfUnpainted, windows);
    return TRUE;
}

// This thread's windows that wait to be painted, wherever their parents live: a player window may
// sit inside a browser's window of another thread or process, so every window of the desktop is
// seen.
WindowList UnpaintedWindows() {
    WindowList windows;
    EnumWindows(NoteUnpaintedFamily, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

}  // namespace

std::optional<InputKind> FindPendingInput() {
    for (const UINT wanted : InputMessageTable) {
        MSG message;
        if (!Peek(message, {wanted, wanted}, PM_NOREMOVE))
            continue;
        if (!KeyboardMessages.Contains(wanted))
            return MouseMessages.Contains(wanted) ? InputMouse : InputOutsideClientArea;
        if (!(HIWORD(message.lParam) & KF_REPEAT))
            return InputKeyboard;
    }
    return std::nullopt;
}

void FlushInput() {
    MSG message;
    for (const UINT wanted : InputMessageTable)
        Peek(message, {wanted, wanted}, PM_REMOVE);
    for (const MessageRange range : {MouseMessages, KeyboardMessages}) {
        while (Peek(message, range, PM_REMOVE)) {
        }
    }
}

// A window whose handler leaves it unpainted asks again at once, and the queue hands out no paint
// for a window below it, so each window that waits when the step begins is sent one paint of its
// own, its children left to their own turn.
void DispatchPaintMessages() {
    MSG message;
    if (!Peek(message, PaintMessages, PM_NOREMOVE))
        return;
    for (const HWND window : UnpaintedWindows())
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
}
