/*
 * Helps to test code that might block on a device. SilentPipe holds the server end of a new named
 * pipe, and WithinDeadline runs a statement while a second thread watches the time. A statement
 * that takes over ten seconds ends the whole process, since a blocked thread cannot be relied on
 * to return.
 */
#include "tests/support/devices.h"

#include <cstdio>

namespace {

constexpr DWORD DeadlineMilliseconds = 10'000;
constexpr UINT TimedOutExitCode = 3;

std::string NewPipeName() {
    static int made = 0;
    // The process ID keeps names apart between test runs at the same time, the counter within one.
    return "\\\\.\\pipe\\silent-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++made);
}

struct Watch {
    HANDLE done;
    std::string what;
};

DWORD WINAPI Watchdog(void* context) {
    const Watch& watch = *static_cast<const Watch*>(context);
    if (WaitForSingleObject(watch.done, DeadlineMilliseconds) == WAIT_TIMEOUT) {
        std::fprintf(stderr, "%s did not return: it waits on a device\n", watch.what.c_str());
        // TerminateProcess flushes no streams, so the message has to go out first.
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), TimedOutExitCode);
    }
    return 0;
}

}  // namespace

SilentPipe::SilentPipe()
    : name(NewPipeName()),
      server(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0,
                              0, nullptr)) {}

void WithinDeadline(const std::string& what, const std::function<void()>& statement) {
    Watch watch{CreateEventA(nullptr, TRUE, FALSE, nullptr), what};
    const HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, &watch, 0, nullptr);
    statement();
    SetEvent(watch.done);
    // `watch` is on this stack and the watchdog uses it, so the thread must end before the handles
    // are closed and the function returns.
    WaitForSingleObject(watchdog, INFINITE);
    CloseHandle(watchdog);
    CloseHandle(watch.done);
}

bool MakesFilesOfSuperscriptDevices() {
    // Wine's ntdll exports this function and that of Windows does not, so the answer is true only
    // under Wine.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}
