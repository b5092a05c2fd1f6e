#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// This test program run again for one test case that a plain run skips, such as the other side
// of a race, with settings handed over in its environment.
class TestProcess {
public:
    using Settings = std::vector<std::pair<std::string, std::string>>;

    TestProcess(const std::string& testCase, const Settings& settings);
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;
    ~TestProcess() { CloseHandle(process); }

    // Signalled when it has ended.
    HANDLE Handle() const { return process; }
    // Whether it ended within two minutes, its checks all passed.
    bool Succeeded() const;

private:
    HANDLE process;
};

// A named event of this test's processes that wakes one waiter each time it is set.
class Signal {
public:
    static constexpr DWORD Patience = 60'000;

    explicit Signal(const std::string& name);
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { CloseHandle(event); }

    void Set() const { SetEvent(event); }
    // False if it was not set within the patience, or `ended` was signalled first.
    bool Wait(HANDLE ended = nullptr, DWORD patience = Patience) const;

private:
    const HANDLE event;
};

// A setting that the test which started this process handed over, or "" in a plain run.
std::string Setting(const char* name);
