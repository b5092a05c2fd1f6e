#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "automation_bridge/base/xstring.h"

// Owns a file handle. An operation that fails gives nothing, and GetLastError says why.
class CFileHandle {
public:
    CFileHandle() = default;
    // Takes over an open handle.
    explicit CFileHandle(HANDLE adopted) : handle(adopted) {}
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    ~CFileHandle() { Close(); }

    // The number of bytes moved.
    std::optional<DWORD> Read(std::span<char> buffer);
    std::optional<DWORD> Write(std::string_view bytes);
    std::optional<std::int64_t> Size() const;
    bool Seek(LONG distance, DWORD method);
    // Ends the file at the pointer.
    bool Truncate();
    // Waits until what was written is on the disk.
    bool Flush();

protected:
    void Close();

    HANDLE handle = INVALID_HANDLE_VALUE;
};

// A file known by its name in the system code page.
class CDiskFile : public CFileHandle {
public:
    explicit CDiskFile(const CXString& name) : path(FullPath(name)) {}

    // These two take a device or a pipe for a missing file.
    bool OpenExisting(DWORD access, DWORD share) {
        return OpenDiskFile(access, share, OPEN_EXISTING);
    }
    bool OpenAlways() { return OpenDiskFile(GENERIC_WRITE, 0, OPEN_ALWAYS); }
    bool Create() { return Open(GENERIC_WRITE, 0, CREATE_ALWAYS); }

    // The full path, as the wide functions of Windows take it.
    std::wstring WidePath() const;

private:
    // The name as it is when Windows cannot complete it.
    static CXString FullPath(const CXString& name);
    bool Open(DWORD access, DWORD share, DWORD disposition);
    bool OpenDiskFile(DWORD access, DWORD share, DWORD disposition);

    CXString path;
};
