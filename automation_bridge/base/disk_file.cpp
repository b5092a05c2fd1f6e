#include "automation_bridge/base/disk_file.h"

#include <utility>

#include "host/disk_files.h"

std::optional<DWORD> CFileHandle::Read(std::span<char> buffer) {
    DWORD count = 0;
    if (!ReadFile(handle, buffer.data(), buffer.size(), &count, nullptr))
        return std::nullopt;
    return count;
}

std::optional<DWORD> CFileHandle::Write(std::string_view bytes) {
    DWORD count = 0;
    if (!WriteFile(handle, bytes.data(), bytes.size(), &count, nullptr))
        return std::nullopt;
    return count;
}

std::optional<std::int64_t> CFileHandle::Size() const {
    ULARGE_INTEGER size{};
    SetLastError(NO_ERROR);
    size.LowPart = GetFileSize(handle, &size.HighPart);
    if (size.LowPart == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return std::nullopt;
    return size.QuadPart;
}

bool CFileHandle::Seek(LONG distance, DWORD method) {
    return SetFilePointer(handle, distance, nullptr, method) != INVALID_SET_FILE_POINTER;
}

bool CFileHandle::Truncate() {
    return SetEndOfFile(handle);
}

bool CFileHandle::Flush() {
    return FlushFileBuffers(handle);
}

void CFileHandle::Close() {
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(std::exchange(handle, INVALID_HANDLE_VALUE));
}

CXString CDiskFile::FullPath(const CXString& name) {
    CXString full(GetFullPathNameA(name.c_str(), 0, nullptr, nullptr), '\0');
    const DWORD length = GetFullPathNameA(name.c_str(), full.size(), full.data(), nullptr);
    return length > 0 && length < full.size() ? full.substr(0, length) : name;
}

std::wstring CDiskFile::WidePath() const {
    return ToWide(path, AreFileApisANSI() ? CP_ACP : CP_OEMCP);
}

bool CDiskFile::Open(DWORD access, DWORD share, DWORD disposition) {
    Close();
    handle = CreateFileA(path.c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return handle != INVALID_HANDLE_VALUE;
}

bool CDiskFile::OpenDiskFile(DWORD access, DWORD share, DWORD disposition) {
    if (!IsDevicePath<char>(path) && !Open(access, share, disposition))
        return false;
    if (handle != INVALID_HANDLE_VALUE && IsDiskFile(handle))
        return true;
    Close();
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
}
