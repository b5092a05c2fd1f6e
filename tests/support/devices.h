#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Names that Windows opens as devices, not as files on a disk. A read of some of them waits until
// somebody types or writes, so a test reads them only within a deadline.

// A named pipe that nobody ever writes to. One client may open it while it lives.
class SilentPipe {
public:
    SilentPipe();
    SilentPipe(const SilentPipe&) = delete;
    SilentPipe& operator=(const SilentPipe&) = delete;
    ~SilentPipe() { CloseHandle(server); }

    const std::string name;
    const HANDLE server;
};

// The names of devices in the forms that Windows knows them by, with the name of a new silent pipe
// each time the list is made. None of them is a file, whatever a folder holds.
struct DeviceNames {
    SilentPipe pipe;
    const std::vector<std::string> names = {"NUL",
                                            "CON",
                                            pipe.name,
                                            "\\\\?\\" + pipe.name.substr(4),
                                            "\\\\.\\NUL",
                                            "\\\\?\\NUL",
                                            "nul.",
                                            "COM1.txt",
                                            "LPT1 ",
                                            "CON:",
                                            "c:\\dir\\con",
                                            "c:\\dir\\aux.x.y",
                                            "CONIN$",
                                            "CONOUT$",
                                            "\\\\.\\mailslot\\none"};
};

// Whether this system makes a file of a name that Windows takes for a device in any folder, COM¹
// and LPT³ among them, as Wine does, which knows no such device.
bool MakesFilesOfSuperscriptDevices();

// Ends the test program, saying why, if the statement has not returned within a few seconds: a
// statement that waits on a device would otherwise hold the test run for good.
void WithinDeadline(const std::string& what, const std::function<void()>& statement);
