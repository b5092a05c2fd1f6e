#pragma once

#include <windows.h>

#include <string>

#include "automation_bridge/base/xstring.h"
#include "host/file.h"

// A file known by its name in the system code page, which is completed to a full path as every
// library completes it. Each open gives a File of its own; an empty one when it fails, and
// GetLastError says why. Every open reaches the path whatever its length, so that a member reads
// and appends to every name that WriteToFile writes.
class CDiskFile {
public:
    explicit CDiskFile(const CXString& name);

    // These two take a device, a pipe, a volume or a whole disk for a missing file.
    File OpenExisting(DWORD access, DWORD share) const {
        return OpenDiskFile(access, share, OPEN_EXISTING);
    }
    File OpenAlways() const { return OpenDiskFile(GENERIC_WRITE, 0, OPEN_ALWAYS); }
    // Writes into a device as into a file, and refuses a volume or a whole disk.
    File Create() const { return OpenFileOrDevice(GENERIC_WRITE, 0, CREATE_ALWAYS); }

    // The full path, as the wide functions of Windows take it.
    const std::wstring& WidePath() const { return path; }

private:
    File Open(DWORD access, DWORD share, DWORD disposition) const;
    File OpenFileOrDevice(DWORD access, DWORD share, DWORD disposition) const;
    File OpenDiskFile(DWORD access, DWORD share, DWORD disposition) const;

    std::wstring path;
};
