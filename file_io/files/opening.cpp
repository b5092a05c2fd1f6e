#include "file_io/files/opening.h"

#include <optional>

#include "host/disk_files.h"
#include "host/file_replacement.h"

namespace {

constexpr wchar_t Separators[] = L"\\/";
constexpr DWORD NoSharing = 0;

bool IsExistingFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// With its final separator. Empty for a name in the current folder.
std::wstring SplitFolderPath(const std::wstring& path) {
    const std::size_t last = path.find_last_of(Separators);
    return last == path.npos ? L"" : path.substr(0, last + 1);
}

// Adds the folders that it made to `made`, outermost first.
bool CreateFolderPath(const std::wstring& folder, std::vector<std::wstring>& made) {
    if (folder.empty() || IsExistingFolder(folder))
        return true;
    // Drives, servers and folders that exist all refuse, so only the outcome is judged.
    for (std::size_t end = 0; (end = folder.find_first_of(Separators, end + 1)) != folder.npos;) {
        std::wstring part = folder.substr(0, end);
        if (CreateDirectoryW(part.c_str(), nullptr))
            made.push_back(std::move(part));
    }
    return IsExistingFolder(folder);
}

// A device or a pipe is opened only for writing, and a volume or a whole disk never.
File OpenDiskFile(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition) {
    const bool reading = access & GENERIC_READ;
    if (reading && NamesDevice(path))
        return File();
    File file(path, access, sharing, disposition);
    if (!file)
        return File();
    const HandleTarget target = TargetOf(file.Handle());
    return target == HandleTarget::File || (!reading && target == HandleTarget::Device)
               ? std::move(file)
               : File();
}

}  // namespace

bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

NewFolders::NewFolders(const std::wstring& path) {
    if (IsExistingFile(path) || CreateFolderPath(SplitFolderPath(path), made))
        return;
    Remove();
    throw FileFailure{FileResultFolderFailed};
}

void NewFolders::Remove() {
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        RemoveDirectoryW(folder->c_str());
    made.clear();
}

PendingFile::PendingFile(const std::wstring& path, int flags, FileResult missing) {
    const bool reading = flags & OpenFlagRead;
    Require(!reading || !NamesDevice(path), missing);
    const DWORD access =
        (flags & OpenFlagRead ? GENERIC_READ : 0) | (flags & OpenFlagWrite ? GENERIC_WRITE : 0);
    const DWORD disposition = flags & OpenFlagOpenAlways     ? OPEN_ALWAYS
                              : flags & OpenFlagCreateAlways ? CREATE_ALWAYS
                                                             : OPEN_EXISTING;
    if (flags & OpenFlagWrite)
        folders.emplace(path);
    else
        Require(IsExistingFile(path), missing);
    // A missing file is created through a handle that may delete it again; a file that is there is
    // opened with no right that the write does not need. One that goes between the two opens is
    // created by the second, without that right, and is then left like a file that was there.
    if (disposition != OPEN_EXISTING)
        file = File(path, access | DELETE, NoSharing, CREATE_NEW);
    const bool isNew = static_cast<bool>(file);
    if (!file)
        file = File(path, access, NoSharing, disposition);
    Require(static_cast<bool>(file), FileResultOpenFailed);
    const HandleTarget target = TargetOf(file.Handle());
    Require(!reading || target == HandleTarget::File, missing);
    Require(target != HandleTarget::Volume, FileResultOpenFailed);
    created = isNew && target == HandleTarget::File;
}

PendingFile::~PendingFile() {
    // No other handle can have opened the file, so the file deleted is the one created.
    FILE_DISPOSITION_INFO deletion{TRUE};
    if (created)
        SetFileInformationByHandle(file.Handle(), FileDispositionInfo, &deletion, sizeof deletion);
}

File PendingFile::Keep() {
    created = false;
    if (folders)
        folders->Keep();
    return std::move(file);
}

File OpenFileWithFlags(const std::wstring& path, int flags, FileResult missing) {
    return PendingFile(path, flags, missing).Keep();
}

File OpenShared(const std::wstring& path, DWORD access, DWORD disposition) {
    return OpenDiskFile(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, disposition);
}

File OpenHeld(const std::wstring& path, TurnPatience& patience) {
    File file = OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    return file && WaitOutRename(file, patience) ? std::move(file) : File();
}
