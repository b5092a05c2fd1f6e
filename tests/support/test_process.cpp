/*
 * Starts this test program again for a single case and lets the processes keep step through named
 * events. Settings travel in the environment: the constructor sets them here, the child inherits a
 * copy, and Setting reads them there.
 */
#include "tests/support/test_process.h"

#include <doctest/doctest.h>

#include <cstdlib>

namespace {

constexpr DWORD Patience = 120'000;

}  // namespace

TestProcess::TestProcess(const std::string& testCase, const Settings& settings) {
    for (const auto& [name, value] : settings)
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string command =
        '"' + std::string(program) + "\" --no-skip --test-case=\"" + testCase + '"';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const bool made = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE,
                                     DETACHED_PROCESS, nullptr, nullptr, &startup, &started);
    // The child has its copy by now. The settings go before the check, because a failed REQUIRE
    // throws and would leave them for later tests.
    for (const auto& [name, value] : settings)
        SetEnvironmentVariableA(name.c_str(), nullptr);
    REQUIRE(made);
    CloseHandle(started.hThread);
    process = started.hProcess;
}

bool TestProcess::Succeeded() const {
    DWORD code = 1;
    // Blocks until the child ends or the patience runs out; a child still running counts as a
    // failure.
    return WaitForSingleObject(process, Patience) == WAIT_OBJECT_0 &&
           GetExitCodeProcess(process, &code) && code == 0;
}

// CreateEvent opens the event if the name already exists, so either process may come first. The
// first FALSE makes it reset itself after releasing one waiter.
Signal::Signal(const std::string& name) : event(CreateEventA(nullptr, FALSE, FALSE, name.c_str())) {
    REQUIRE(event);
}

bool Signal::Wait(HANDLE ended, DWORD patience) const {
    const HANDLE both[] = {event, ended};
    // When both are signalled, the lower index is reported, so a set event wins over an ended
    // process. Without `ended` only the first handle is waited on.
    return WaitForMultipleObjects(ended ? 2 : 1, both, FALSE, patience) == WAIT_OBJECT_0;
}

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
