#include "host/file_replacement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "host/disk_files.h"
#include "host/windows_handle.h"

namespace {

constexpr int NameAttempts = 16;
// Without REPLACEFILE_IGNORE_ACL_ERRORS: a new file that cannot take the old one's security does
// not take its place, and the old file is written in place, keeping its security.
constexpr DWORD ReplaceFlags = REPLACEFILE_IGNORE_MERGE_ERRORS;
constexpr DWORD MoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// What Windows says when it will not rename or remove this target, or not on this volume, or
// cannot give the new file the target's security, while the target itself could still be written.
constexpr std::array RefusalErrors = {
    DWORD{ERROR_ACCESS_DENIED},
    DWORD{ERROR_SHARING_VIOLATION},
    DWORD{ERROR_LOCK_VIOLATION},
    DWORD{ERROR_USER_MAPPED_FILE},
    DWORD{ERROR_UNABLE_TO_REMOVE_REPLACED},
    DWORD{ERROR_UNABLE_TO_MOVE_REPLACEMENT},
    DWORD{ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
    DWORD{ERROR_NOT_SUPPORTED},
    DWORD{ERROR_INVALID_FUNCTION},
    DWORD{ERROR_CALL_NOT_IMPLEMENTED},
    DWORD{ERROR_INVALID_PARAMETER},
};

// What Windows says when a volume, or the user's share of it, has no room even for an empty new
// file. Writing in place would then cut the target.
constexpr std::array FullVolumeErrors = {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_HANDLE_DISK_FULL},
                                         DWORD{ERROR_DISK_QUOTA_EXCEEDED}};

// The golden ratio in 32 bits: multiplied by it, numbers that lie close lie far apart.
constexpr DWORD Spreading = 0x9E3779B9;

// Hexadecimal digits that no other save of this process, or of another one, has used lately.
std::wstring UniqueTag() {
    static DWORD saves = 0;
    const DWORD tag = (GetCurrentProcessId() * Spreading) ^ (++saves * Spreading) ^ GetTickCount();
    wchar_t digits[std::numeric_limits<DWORD>::digits / 4 + 1];
    std::swprintf(digits, std::size(digits), L"%08lx", tag);
    return digits;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder, or a name that can only be one, is no target: the writer's own open then fails on
// it as it would without a replacement, and the folder stays as it is.
bool NamesFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return path.ends_with(L'\\') || path.ends_with(L'/') ||
           (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// A file's name with these finds other files than the one it names.
constexpr wchar_t Wildcards[] = L"*?<>\"";

// The reparse points that lead to another file or folder. Others, such as those of files that a
// service keeps in the cloud or shares among copies, are plain files to a program.
constexpr std::array LinkTags = {DWORD{IO_REPARSE_TAG_SYMLINK}, DWORD{IO_REPARSE_TAG_MOUNT_POINT}};

std::size_t StartOfFileName(const std::wstring& path) {
    return path.find_last_of(L'\\') + 1;
}

// The file's own entry in its folder, not that of a file it links to.
std::optional<WIN32_FIND_DATAW> FindEntry(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    if (path.find_first_of(Wildcards, StartOfFileName(path)) != path.npos)
        return std::nullopt;
    // The first entry is all that is wanted, so the search ends at once.
    if (!OwnedFileSearch(FindFirstFileW(path.c_str(), &entry)))
        return std::nullopt;
    return entry;
}

bool IsLink(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           std::ranges::count(LinkTags, entry.dwReserved0) > 0;
}

// Whether the file has other names, which would keep the old content if a new file took this one.
bool HasOtherNames(const std::wstring& path) {
    constexpr DWORD AnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const OwnedFileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, AnySharing, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    return file && GetFileInformationByHandle(file.Get(), &information) &&
           information.nNumberOfLinks > 1;
}

}  // namespace

FileReplacement::FileReplacement(const std::wstring& name) : target(FullPathOf(name)) {
    if (target.empty() || NamesDevice(target) || NamesFolder(target))
        return;
    // A link, symbolic or hard, is written in place, so that it keeps leading to the new content.
    // Windows gives the new file the target's name as it is given here, so it gets the spelling
    // that the target has on the disk.
    if (const std::optional entry = FindEntry(target)) {
        if (IsLink(*entry) || HasOtherNames(target))
            return;
        target = target.substr(0, StartOfFileName(target)) + entry->cFileName;
    }
    for (int attempt = 0; attempt < NameAttempts && handle == INVALID_HANDLE_VALUE; ++attempt) {
        const std::wstring tag = UniqueTag();
        replacement = target + L".~save-" + tag + L".tmp";
        backup = target + L".~old-" + tag + L".tmp";
        handle = CreateFileW(replacement.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && (creationError = GetLastError()) != ERROR_FILE_EXISTS)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        replacement.clear();
}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(std::exchange(handle, INVALID_HANDLE_VALUE));
    if (!placed && !replacement.empty())
        DeleteFileW(std::exchange(replacement, L"").c_str());
}

HANDLE FileReplacement::DetachHandle() {
    return std::exchange(handle, INVALID_HANDLE_VALUE);
}

Placement FileReplacement::Place() {
    const Placement placement = PlaceReplacement();
    if (placement == Placement::Refused)
        Discard();
    return placement;
}

Placement FileReplacement::PlaceReplacement() {
    if (replacement.empty()) {
        SetLastError(creationError);
        return std::ranges::count(FullVolumeErrors, creationError) > 0 ? Placement::Failed
                                                                       : Placement::Refused;
    }
    if (ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), ReplaceFlags, nullptr,
                     nullptr)) {
        placed = true;
        DeleteFileW(backup.c_str());
        return Placement::Placed;
    }
    DWORD error = GetLastError();
    // Windows may have moved the target aside before it failed. It goes back, or stays there;
    // only a target that is whole in its place again may be written there.
    if (!Exists(target) && Exists(backup) && !MoveFileExW(backup.c_str(), target.c_str(), 0)) {
        SetLastError(error);
        return Placement::Failed;
    }
    // There was no target, or Windows could not tell: a plain move makes or replaces it.
    if (error == ERROR_FILE_NOT_FOUND) {
        if (MoveFileExW(replacement.c_str(), target.c_str(), MoveFlags)) {
            placed = true;
            return Placement::Placed;
        }
        error = GetLastError();
    }
    SetLastError(error);
    return std::ranges::count(RefusalErrors, error) > 0 ? Placement::Refused : Placement::Failed;
}

Placement ReplaceFileContent(const std::wstring& target, const std::function<void(HANDLE)>& write) {
    FileReplacement replacement(target);
    if (replacement)
        write(replacement.DetachHandle());
    return replacement.Place();
}
