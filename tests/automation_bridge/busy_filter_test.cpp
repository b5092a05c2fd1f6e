// The message filter, taken from COM and called as COM calls it while a server is busy.

#include <oledlg.h>

#include <cstring>

#include "tests/automation_bridge/movie.h"
#include "tests/support/import_patch.h"

namespace {

constexpr DWORD Cancel = -1;
constexpr DWORD RetryNow = 0;
constexpr DWORD RetryDelay = 200;
constexpr LPARAM AutoRepeat = 1 << 30;
const HTASK Callee = reinterpret_cast<HTASK>(0x1234);

InterfacePtr<IMessageFilter> RegisteredFilter() {
    InterfacePtr<IMessageFilter> filter;
    CoRegisterMessageFilter(nullptr, filter.Receive());
    CoRegisterMessageFilter(filter.Get(), nullptr);
    return filter;
}

struct BusyMovie : Movie {
    BusyMovie() {
        tamberlo.call("Init");
        REQUIRE(RegisteredFilter());
    }

    static DWORD retry(DWORD elapsed, DWORD rejection = SERVERCALL_RETRYLATER) {
        return RegisteredFilter()->RetryRejectedCall(Callee, elapsed, rejection);
    }
    static DWORD pending(DWORD elapsed) {
        return RegisteredFilter()->MessagePending(Callee, elapsed, PENDINGTYPE_TOPLEVEL);
    }

    void post(UINT message, LPARAM detail = 0) {
        REQUIRE(PostMessageA(AppWindow(), message, 0, detail));
    }
    static bool isWaiting(UINT message) {
        MSG found;
        return PeekMessageA(&found, nullptr, message, message, PM_NOREMOVE);
    }

    // Sets a busy handler that has this one handler, which notes its arguments and gives `answer`.
    void handle(Name name) {
        const Value handler = ScriptObject();
        handler.on(name, [this](std::span<const Value> args) {
            asked = ListOf({args.begin() + 1, args.end()});
            return answer;
        });
        CHECK(tamberlo.call("SetBusyHandler", handler) == 1);
    }

    UINT showDialog(const OLEUIBUSYA& request) {
        OLEUIBUSYA expected{};
        expected.cbStruct = sizeof expected;
        expected.dwFlags = BZ_DISABLECANCELBUTTON;
        expected.hWndOwner = AppWindow();
        expected.hTask = Callee;
        CHECK(std::memcmp(&request, &expected, sizeof expected) == 0);
        ++dialogs;
        return duringDialog();
    }
    int takeDialogs() { return std::exchange(dialogs, 0); }

    Value answer;
    Value asked;
    int dialogs = 0;
    std::function<UINT()> duringDialog = [] { return OLEUI_BZ_RETRYSELECTED; };
    const PATCH_OF(OleUIBusyA) dialog{library.Module(),
                                      [this](OLEUIBUSYA* request) { return showDialog(*request); }};
};

// A window that keeps asking to be painted: its paint handler never validates it. After a
// thousand paints it gives in, so that a filter that paints it without end still returns.
constexpr int PaintsBeforeGivingIn = 1000;
int paintsAsked = 0;

LRESULT CALLBACK NeverValidated(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    if (++paintsAsked == PaintsBeforeGivingIn)
        ValidateRect(window, nullptr);
    return 0;
}

struct UnpaintableWindow {
    UnpaintableWindow() {
        WNDCLASSA kind{};
        kind.lpfnWndProc = NeverValidated;
        kind.hInstance = GetModuleHandleA(nullptr);
        kind.lpszClassName = "Unpaintable";
        RegisterClassA(&kind);
        window = CreateWindowExA(0, kind.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 100, 100, nullptr, nullptr, kind.hInstance, nullptr);
        paintsAsked = 0;
    }
    ~UnpaintableWindow() { DestroyWindow(window); }

    HWND window;
};

// A window that its paint validates, and that counts the paints that it is sent.
LRESULT CALLBACK CountsPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    if (auto* paints = reinterpret_cast<int*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
        ++*paints;
    return 0;
}

constexpr int TestWindowSize = 100;

struct PlainWindow {
    explicit PlainWindow(POINT at, HWND parent = nullptr) {
        WNDCLASSA kind{};
        kind.lpfnWndProc = CountsPaints;
        kind.hInstance = GetModuleHandleA(nullptr);
        kind.lpszClassName = "Plain";
        RegisterClassA(&kind);
        const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VISIBLE;
        window = CreateWindowExA(0, kind.lpszClassName, "", style, at.x, at.y, TestWindowSize,
                                 TestWindowSize, parent, nullptr, kind.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&paints));
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    ~PlainWindow() { DestroyWindow(window); }

    HWND window;
    int paints = 0;
};

// A top-level window of a thread of its own, as a browser's window is to a player inside it. The
// thread pumps its messages until it is asked to quit; every wait on it has an end.
constexpr DWORD ThreadPatienceMilliseconds = 10'000;

class ForeignWindow {
public:
    ForeignWindow()
        : made(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          thread(CreateThread(nullptr, 0, Run, this, 0, &threadId)) {
        WaitForSingleObject(made, ThreadPatienceMilliseconds);
    }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;
    ~ForeignWindow() {
        PostThreadMessageA(threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(thread, ThreadPatienceMilliseconds);
        CloseHandle(thread);
        CloseHandle(made);
    }

    HWND window = nullptr;

private:
    static DWORD WINAPI Run(void* self) {
        ForeignWindow& foreign = *static_cast<ForeignWindow*>(self);
        foreign.window = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                         2 * TestWindowSize, 0, 2 * TestWindowSize,
                                         2 * TestWindowSize, nullptr, nullptr, nullptr, nullptr);
        SetEvent(foreign.made);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
        DestroyWindow(foreign.window);
        return 0;
    }

    HANDLE made;
    DWORD threadId = 0;
    HANDLE thread;
};

// A window whose procedure crashes at a paint, as another program's may.
LRESULT CALLBACK Crashes(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT)
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    return DefWindowProcA(window, message, wParam, lParam);
}

struct CrashingWindow {
    CrashingWindow() {
        WNDCLASSA kind{};
        kind.lpfnWndProc = Crashes;
        kind.hInstance = GetModuleHandleA(nullptr);
        kind.lpszClassName = "Crashing";
        RegisterClassA(&kind);
        window = CreateWindowExA(0, kind.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 TestWindowSize, TestWindowSize, nullptr, nullptr, kind.hInstance,
                                 nullptr);
        ValidateRect(window, nullptr);
    }
    CrashingWindow(const CrashingWindow&) = delete;
    CrashingWindow& operator=(const CrashingWindow&) = delete;
    ~CrashingWindow() { DestroyWindow(window); }

    HWND window;
};

}  // namespace

TEST_CASE_FIXTURE(BusyMovie,
                  "a call that is put off is retried for ten seconds, then the user decides") {
    CHECK(retry(0) == RetryDelay);
    CHECK(retry(9999) == RetryDelay);
    CHECK(takeDialogs() == 0);
    CHECK(retry(10000) == RetryNow);
    duringDialog = [] { return OLEUI_CANCEL; };
    CHECK(retry(UINT32_MAX) == Cancel);
    CHECK(takeDialogs() == 2);
}

TEST_CASE_FIXTURE(BusyMovie, "ServerBusy decides about a call that is put off, not one rejected") {
    handle("ServerBusy");
    CHECK(retry(0, SERVERCALL_REJECTED) == Cancel);
    CHECK(asked.isVoid());

    for (const int wait : {1000, -1}) {
        answer = wait;
        CHECK(retry(20000) == static_cast<DWORD>(wait));
        CHECK(asked == List(20000));
    }
    CHECK(takeDialogs() == 0);
    answer = 0;
    CHECK(retry(5) == RetryNow);
    CHECK(takeDialogs() == 1);
    answer = "no number";
    CHECK(retry(5) == RetryDelay);
}

TEST_CASE_FIXTURE(BusyMovie, "any ServerBusy answer below zero cancels the call") {
    handle("ServerBusy");
    for (const int below : {-2, -1000, INT32_MIN}) {
        answer = below;
        CHECK(retry(20000) == Cancel);
    }
    CHECK(takeDialogs() == 0);
}

TEST_CASE_FIXTURE(BusyMovie, "without a handler that answers, the fixed rules hold") {
    answer = 1000;
    handle("ServerBusy");
    SUBCASE("replaced by one that lacks ServerBusy") {
        handle("MessagePending");
    }
    SUBCASE("cleared") {
        CHECK(tamberlo.call("SetBusyHandler", Value()) == 1);
    }
    SUBCASE("cleared by no argument") {
        CHECK(tamberlo.call("SetBusyHandler") == 1);
    }
    SUBCASE("cleared by what is no object") {
        CHECK(CODE_OF(tamberlo.call("SetBusyHandler", 5)) == HostErrGeneric);
        CHECK(CODE_OF(tamberlo.call("SetBusyHandler", Sprite())) == HostErrGeneric);
    }
    CHECK(retry(0) == RetryDelay);
}

TEST_CASE_FIXTURE(BusyMovie,
                  "input is discarded, and after three seconds it brings up the dialog") {
    const UINT input[] = {WM_KEYDOWN,     WM_CHAR,      WM_LBUTTONDOWN,
                          WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_NCLBUTTONDOWN};
    duringDialog = [] {
        CHECK(!isWaiting(WM_LBUTTONDOWN));
        return OLEUI_CANCEL;
    };
    post(WM_APP);
    for (const DWORD elapsed : {3000, 3001}) {
        for (const UINT message : input)
            post(message);
        CHECK(pending(elapsed) == PENDINGMSG_WAITNOPROCESS);
        CHECK(takeDialogs() == (elapsed > 3000));
        CHECK(std::ranges::none_of(input, isWaiting));
    }
    CHECK(isWaiting(WM_APP));

    post(WM_KEYDOWN, AutoRepeat);
    post(WM_SYSKEYDOWN, AutoRepeat);
    post(WM_MOUSEMOVE);
    pending(60000);
    CHECK(takeDialogs() == 0);
    CHECK(std::ranges::none_of(input, isWaiting));
}

TEST_CASE_FIXTURE(BusyMovie,
                  "MessagePending learns the kind of input and decides about the dialog") {
    handle("MessagePending");
    pending(60000);
    CHECK(asked.isVoid());

    answer = 0;
    for (const auto& [message, kind] : {std::pair(WM_KEYDOWN, 1),
                                        {WM_SYSKEYDOWN, 1},
                                        {WM_RBUTTONDOWN, 2},
                                        {WM_MBUTTONDBLCLK, 2},
                                        {WM_NCLBUTTONDBLCLK, 0},
                                        {WM_NCMBUTTONDOWN, 0}}) {
        post(message);
        pending(60000 + message);
        CHECK(asked == List(60000 + message, kind));
    }
    CHECK(takeDialogs() == 0);

    answer = 1;
    duringDialog = [&] {
        post(WM_LBUTTONDOWN);
        CHECK(pending(0) == PENDINGMSG_WAITDEFPROCESS);
        return OLEUI_BZ_RETRYSELECTED;
    };
    post(WM_LBUTTONDOWN);
    CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
    CHECK(takeDialogs() == 1);
    CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
}

TEST_CASE_FIXTURE(BusyMovie, "a request to quit is neither input nor discarded") {
    PostQuitMessage(0);
    pending(60000);
    CHECK(takeDialogs() == 0);
    MSG message;
    CHECK(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_CASE_FIXTURE(BusyMovie, "the host's windows are painted while a call waits") {
    ShowWindow(AppWindow(), SW_SHOWNOACTIVATE);
    InvalidateRect(AppWindow(), nullptr, TRUE);
    REQUIRE(GetUpdateRect(AppWindow(), nullptr, FALSE));
    pending(0);
    CHECK(!GetUpdateRect(AppWindow(), nullptr, FALSE));
}

TEST_CASE_FIXTURE(BusyMovie, "a window that never stops asking is painted once in each wait") {
    const UnpaintableWindow unpaintable;
    REQUIRE(unpaintable.window);
    ShowWindow(AppWindow(), SW_SHOWNOACTIVATE);
    InvalidateRect(AppWindow(), nullptr, TRUE);
    InvalidateRect(unpaintable.window, nullptr, TRUE);
    paintsAsked = 0;

    CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
    CHECK(paintsAsked == 1);
    CHECK(!GetUpdateRect(AppWindow(), nullptr, FALSE));
    CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
    CHECK(paintsAsked == 2);
}

TEST_CASE_FIXTURE(BusyMovie, "a window below one that never stops asking is painted in each wait") {
    PlainWindow below({TestWindowSize / 2, TestWindowSize / 2});
    const UnpaintableWindow unpaintable;
    REQUIRE(below.window);
    REQUIRE(unpaintable.window);
    SetWindowPos(unpaintable.window, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateRect(unpaintable.window, nullptr, TRUE);
    paintsAsked = 0;

    for (const int wait : {1, 2}) {
        InvalidateRect(below.window, nullptr, TRUE);
        CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
        CHECK(below.paints == wait);
        CHECK(!GetUpdateRect(below.window, nullptr, FALSE));
        CHECK(paintsAsked == wait);
    }
}

TEST_CASE_FIXTURE(BusyMovie,
                  "a window inside another thread's window is painted while a call waits") {
    const ForeignWindow browser;
    REQUIRE(browser.window);
    PlainWindow player({0, 0}, browser.window);
    REQUIRE(player.window);
    InvalidateRect(player.window, nullptr, TRUE);
    REQUIRE(GetUpdateRect(player.window, nullptr, FALSE));

    CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
    CHECK(player.paints == 1);
    CHECK(!GetUpdateRect(player.window, nullptr, FALSE));
}

TEST_CASE_FIXTURE(BusyMovie, "a busy handler may remove itself, or the whole extension object") {
    std::function<void()> remove = [&] { tamberlo.call("SetBusyHandler", Value()); };
    const auto setHandler = [&] {
        const Value handler = ScriptObject();
        handler.on("ServerBusy", [&](std::span<const Value>) {
            remove();
            return Value(1000);
        });
        tamberlo.call("SetBusyHandler", handler);
    };
    setHandler();
    CHECK(retry(0) == 1000);
    CHECK(retry(0) == RetryDelay);

    const Value keepsTheSession = create();
    remove = [&] { library.DropSharedScript(); };
    setHandler();
    CHECK(retry(0) == 1000);
}

TEST_CASE_FIXTURE(BusyMovie, "the filter lets calls in, and is revoked with the extension object") {
    const Value keepsTheSession = create();
    const InterfacePtr<IMessageFilter> filter = RegisteredFilter();
    CHECK(filter->HandleInComingCall(CALLTYPE_TOPLEVEL_CALLPENDING, Callee, 0, nullptr) ==
          SERVERCALL_ISHANDLED);
    InterfacePtr<IUnknown> other;
    CHECK(filter->QueryInterface(IID_IDispatch, other.ReceiveUntyped()) == E_NOINTERFACE);
    CHECK(filter->QueryInterface(IID_IMessageFilter, other.ReceiveUntyped()) == S_OK);
    other.Reset();

    handle("ServerBusy");
    library.DropSharedScript();
    CHECK(!RegisteredFilter());
    // Whoever replaced the filter may still hold it, and put it back.
    CHECK(filter->RetryRejectedCall(Callee, 0, SERVERCALL_RETRYLATER) == RetryDelay);

    // A filter that the next extension object finds is released, and not restored.
    CoRegisterMessageFilter(filter.Get(), nullptr);
    tamberlo.call("Init");
    CHECK(ReferencesTo(*filter) == 1);
    library.DropSharedScript();
    CHECK(!RegisteredFilter());
}

TEST_CASE_FIXTURE(BusyMovie, "a crash in another's window or in the dialog ends that look alone") {
    const ULONG references = ReferencesTo(*RegisteredFilter());
    const CrashingWindow crashing;
    REQUIRE(crashing.window);
    handle("MessagePending");
    answer = 1;

    // At a paint, once the input has been seen to.
    InvalidateRect(crashing.window, nullptr, TRUE);
    CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
    ValidateRect(crashing.window, nullptr);

    // In the dialog, which cancels the call, or ends the look at the input.
    duringDialog = []() -> UINT {
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
        return OLEUI_BZ_RETRYSELECTED;
    };
    post(WM_KEYDOWN);
    CHECK(pending(0) == PENDINGMSG_WAITNOPROCESS);
    CHECK(retry(UINT32_MAX) == Cancel);
    CHECK(takeDialogs() == 2);

    // The next look asks the handler again, and the filter is held no more than before.
    answer = 0;
    post(WM_KEYDOWN);
    CHECK(pending(5) == PENDINGMSG_WAITNOPROCESS);
    CHECK(asked == List(5, 1));
    CHECK(ReferencesTo(*RegisteredFilter()) == references);
}
