#include "automation_bridge/base/disk_file.h"

#include "host/disk_files.h"

// A name in the long form is full as it is given: Windows does not complete it, and so it may name
// a file whose name ends in a dot or a space, which Wine's completion would drop.
CXString CDiskFile::FullPath(const CXString& name) {
    if (name.starts_with("\\\\?\\"))
        return name;
    CXString full(GetFullPathNameA(name.c_str(), 0, nullptr, nullptr), '\0');
    const DWORD length = GetFullPathNameA(name.c_str(), full.size(), full.data(), nullptr);
    return length > 0 && length < full.size() ? full.substr(0, length) : name;
}

std::wstring CDiskFile::WidePath() const {
    return ToWide(path, AreFileApisANSI() ? CP_ACP : CP_OEMCP);
}

File CDiskFile::Open(DWORD access, DWORD share, DWORD disposition) const {
    return File(CreateFileA(path.c_str(), access, share, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

File CDiskFile::OpenFileOrDevice(DWORD access, DWORD share, DWORD disposition) const {
    File file = Open(access, share, disposition);
    if (!file || TargetOf(file.Handle()) != HandleTarget::Volume)
        return file;
    SetLastError(ERROR_ACCESS_DENIED);
    return File();
}

File CDiskFile::OpenDiskFile(DWORD access, DWORD share, DWORD disposition) const {
    if (!NamesDevice(WidePath())) {
        File file = Open(access, share, disposition);
        if (!file || IsDiskFile(file.Handle()))
            return file;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return File();
}
