#pragma once

#include <windows.h>

#include <memory>
#include <string>

// The fixture server as a separate process, which serves Probes under a class ID of its own. The
// test fails if one of them still lives when this goes.
class ServerProcess {
public:
    ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    // Ends the process as a crash would.
    void Kill();

    std::string classId;  // in braces
    DWORD processId = 0;

private:
    struct Closer {
        void operator()(HANDLE handle) const { CloseHandle(handle); }
    };
    using Handle = std::unique_ptr<void, Closer>;

    Handle process;
    DWORD threadId = 0;
};

GUID NewGuid();
// In braces.
std::string TextOf(const GUID& id);
