#pragma once

#include <windows.h>

#include <string>

#include "automation_bridge/base/xstring.h"
#include "host/file.h"

// A file known by its name in the system code page, which is completed to a full path. Each open
// gives a File of its own; an empty one when it fails, and GetLastError says why.
class CDiskFile {
public:
    explicit CDiskFile(const CXString& name) : path(FullPath(name)) {}

    // These two take a device, a pipe, a volume or a whole disk for a missing file.
    File OpenExisting(DWORD access, DWORD share) const {
        return OpenDiskFile(access, share, OPEN_EXISTING);
    }
    File OpenAlways() const { return OpenDiskFile(GENERIC_WRITE, 0, OPEN_ALWAYS); }
    // Writes into a device as into a file, and refuses a volume or a whole disk.
    File Create() const { return OpenFileOrDevice(GENERIC_WRITE, 0, CREATE_ALWAYS); }

    // The full path, as the wide functions of Windows take it.
    std::wstring WidePath() const;

private:
    // The name as it is when Windows cannot complete it.
    static CXString FullPath(const CXString& name);
    File Open(DWORD access, DWORD share, DWORD disposition) const;
    File OpenFileOrDevice(DWORD access, DWORD share, DWORD disposition) const;
    File OpenDiskFile(DWORD access, DWORD share, DWORD disposition) const;

    CXString path;
};
