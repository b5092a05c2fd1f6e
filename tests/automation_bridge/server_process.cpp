/*
 * Starts the fixture server in a process of its own and ends it again, so that tests can reach its
 * objects through COM's proxies. A fresh class ID serves as the COM class, as the name of the
 * event that announces readiness, and as an argument to the program. The constructor returns once
 * that event is set, and the destructor asks the process to quit and reads the number of objects
 * still alive from its exit code. Clients must therefore let go of their objects first.
 */
#include "tests/automation_bridge/server_process.h"

#include <filesystem>

#include "tests/automation_bridge/movie.h"

namespace {

constexpr DWORD PatienceMilliseconds = 60'000;

}  // namespace

ServerProcess::ServerProcess() : classId(TextOf(NewGuid())) {
    // The event has to exist before the process starts, so that the process finds it by name. It
    // is reset manually and thus stays set once signalled.
    const Handle ready(CreateEventA(nullptr, TRUE, FALSE, classId.c_str()));
    const auto program =
        std::filesystem::path(WatchedServer::serverFile()).replace_filename("fixture_process.exe");
    std::string command =
        '"' + program.string() + "\" " + classId + ' ' + std::to_string(GetCurrentProcessId());

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    REQUIRE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                           nullptr, nullptr, &startup, &started));
    const Handle thread(started.hThread);
    process.reset(started.hProcess);
    processId = started.dwProcessId;
    threadId = started.dwThreadId;

    // Waiting for the process too makes a start that fails end the test at once: its index is 1,
    // which is not WAIT_OBJECT_0.
    const HANDLE readyOrEnded[] = {ready.get(), process.get()};
    REQUIRE(WaitForMultipleObjects(std::size(readyOrEnded), readyOrEnded, FALSE,
                                   PatienceMilliseconds) == WAIT_OBJECT_0);
}

ServerProcess::~ServerProcess() {
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(process.get(), PatienceMilliseconds);
    DWORD liveObjects = 0;
    GetExitCodeProcess(process.get(), &liveObjects);
    CHECK(liveObjects == 0);
}

void ServerProcess::Kill() {
    // The exit code 0 also satisfies the destructor's check, since a killed process cannot count
    // its objects.
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), PatienceMilliseconds);
}

GUID NewGuid() {
    GUID id;
    CoCreateGuid(&id);
    return id;
}

std::string TextOf(const GUID& id) {
    // 38 characters, braces and hyphens included, and the terminating null.
    constexpr int TextSize = 39;
    wchar_t text[TextSize];
    StringFromGUID2(id, text, TextSize);
    return ToUtf8(text);
}
