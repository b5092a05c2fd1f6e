#include "file_io/files/opening.h"

#include <optional>
#include <tuple>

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

// The volume and index of an open file, and its length.
using FileIdentity = std::tuple<DWORD, DWORD, DWORD, DWORD, DWORD>;

std::optional<FileIdentity> IdentityOf(const File& file) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!file || !GetFileInformationByHandle(file.Handle(), &information))
        return std::nullopt;
    return FileIdentity(information.dwVolumeSerialNumber, information.nFileIndexHigh,
                        information.nFileIndexLow, information.nFileSizeHigh,
                        information.nFileSizeLow);
}

// Deletes a file that this process created and holds alone, once it has let go of it, unless
// another has opened it, changed its length or put another in its place meanwhile. The deletion
// goes through a handle that is held alone too, so that nothing opens the file between the check
// and the deletion.
void DeleteCreatedFile(File created, const std::wstring& path) {
    const std::optional made = IdentityOf(created);
    created.Close();
    const File again(path, DELETE | FILE_READ_ATTRIBUTES, NoSharing, OPEN_EXISTING);
    FILE_DISPOSITION_INFO deletion{TRUE};
    if (made && IdentityOf(again) == made)
        SetFileInformationByHandle(again.Handle(), FileDispositionInfo, &deletion, sizeof deletion);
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

PendingFile::PendingFile(const std::wstring& path, int flags, FileResult missing) : path(path) {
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
    file = File(path, access, NoSharing, disposition);
    Require(static_cast<bool>(file), FileResultOpenFailed);
    const bool isNew = disposition != OPEN_EXISTING && GetLastError() != ERROR_ALREADY_EXISTS;
    const HandleTarget target = TargetOf(file.Handle());
    Require(!reading || target == HandleTarget::File, missing);
    Require(target != HandleTarget::Volume, FileResultOpenFailed);
    created = isNew && target == HandleTarget::File;
}

PendingFile::~PendingFile() {
    if (created)
        DeleteCreatedFile(std::move(file), path);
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

File OpenHeld(const std::wstring& path, const TurnDeadline& deadline) {
    File file = OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    return file && WaitOutRename(file, deadline) ? std::move(file) : File();
}
