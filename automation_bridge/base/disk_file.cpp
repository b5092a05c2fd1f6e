#include "automation_bridge/base/disk_file.h"

#include "host/disk_files.h"

CDiskFile::CDiskFile(const CXString& name) : path(CompletedPath(WideFileName(name.c_str()))) {}

File CDiskFile::Open(DWORD access, DWORD share, DWORD disposition) const {
    return File(CreateFileW(LongFormOf(path).c_str(), access, share, nullptr, disposition,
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
    if (!NamesDevice(path)) {
        File file = Open(access, share, disposition);
        if (!file || IsDiskFile(file.Handle()))
            return file;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return File();
}
