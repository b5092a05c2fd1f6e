#include "host/file_replacement.h"

#include <aclapi.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "host/disk_files.h"
#include "host/windows_handle.h"

namespace {

constexpr int NameAttempts = 16;
constexpr DWORD MoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
constexpr DWORD AnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What Windows says when it will not rename over this target, or not on this volume, or cannot
// give the new file the target's security, while the target itself could still be written.
constexpr std::array RefusalErrors = {
    DWORD{ERROR_ACCESS_DENIED},        DWORD{ERROR_SHARING_VIOLATION},
    DWORD{ERROR_LOCK_VIOLATION},       DWORD{ERROR_USER_MAPPED_FILE},
    DWORD{ERROR_NOT_SUPPORTED},        DWORD{ERROR_INVALID_FUNCTION},
    DWORD{ERROR_CALL_NOT_IMPLEMENTED}, DWORD{ERROR_INVALID_PARAMETER},
    DWORD{ERROR_PRIVILEGE_NOT_HELD},   DWORD{ERROR_INVALID_OWNER},
};

// What Windows says when a volume, or the user's share of it, has no room even for an empty new
// file. Writing in place would then cut the target.
constexpr std::array FullVolumeErrors = {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_HANDLE_DISK_FULL},
                                         DWORD{ERROR_DISK_QUOTA_EXCEEDED}};

// What the new file takes over from the target. A read-only target is not replaced at all.
constexpr DWORD CarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The longest path that Windows takes, in its long form, with its terminator.
constexpr std::size_t LongestPath = 32'768;
// The longest name part that Windows' volumes take, and what a new file adds to the target's.
constexpr std::size_t LongestNamePart = 255;
constexpr wchar_t NewFileMark[] = L".~save-";
constexpr wchar_t NewFileEnd[] = L".tmp";
constexpr std::size_t TagLength = std::numeric_limits<DWORD>::digits / 4;
constexpr std::size_t NewFileAddition =
    std::size(NewFileMark) - 1 + TagLength + std::size(NewFileEnd) - 1;

// The forms of a path: one that passes over the system's completion of names, and the plain one.
constexpr std::wstring_view LongForm = L"\\\\?\\";
constexpr std::wstring_view LongNetworkForm = L"\\\\?\\UNC\\";
constexpr std::wstring_view NetworkForm = L"\\\\";

// How long one call waits for turns at renames in all, which another holds only for its own rename.
constexpr DWORD CallPatience = 5'000;

// The golden ratio in 32 bits: multiplied by it, numbers that lie close lie far apart.
constexpr DWORD Spreading = 0x9E3779B9;

// Hexadecimal digits that no other save of this process, or of another one, has used lately.
std::wstring UniqueTag() {
    static DWORD saves = 0;
    const DWORD tag = (GetCurrentProcessId() * Spreading) ^ (++saves * Spreading) ^ GetTickCount();
    wchar_t digits[TagLength + 1];
    std::swprintf(digits, std::size(digits), L"%08lx", tag);
    return digits;
}

std::size_t StartOfFileName(const std::wstring& path) {
    return path.find_last_of(L"\\/") + 1;
}

// The path in its plain form where Windows reads that back as the same path, so that names stay
// as callers know them; a name that ends in a dot or a space keeps the long form.
std::wstring PlainFormOf(const std::wstring& path) {
    if (!path.starts_with(LongForm))
        return path;
    const std::wstring plain = path.starts_with(LongNetworkForm)
                                   ? std::wstring(NetworkForm) + path.substr(LongNetworkForm.size())
                                   : path.substr(LongForm.size());
    return plain.size() < MAX_PATH && FullPathOf(plain) == plain ? plain : path;
}

// A name for the new file beside the target whose last part fits on any volume, whatever the
// length of the target's: as much of the target's name as fits, then the mark and the tag.
std::wstring NewFileName(const std::wstring& target, const std::wstring& tag) {
    const std::size_t start = StartOfFileName(target);
    std::size_t kept = std::min(target.size() - start, LongestNamePart - NewFileAddition);
    // Half of a character that takes two units would make a name that no volume takes.
    if (kept > 0 && IS_HIGH_SURROGATE(target[start + kept - 1]))
        --kept;
    return LongFormOf(target.substr(0, start + kept) + NewFileMark + tag + NewFileEnd);
}

// The name of the open file as the system knows it. Wine gives it, in the form \??\C:\…, also
// where its final path is beyond the plain form's limit, which its GetFinalPathNameByHandleW
// does not pass; Windows names the device instead, and has the final path for every length.
std::wstring ObjectPathOf(HANDLE file) {
    using QueryObject = LONG(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, void*, ULONG, ULONG*);
    constexpr auto ObjectName = static_cast<OBJECT_INFORMATION_CLASS>(1);
    constexpr std::wstring_view SystemForm = L"\\??\\";
    const auto query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    std::vector<wchar_t> buffer(sizeof(UNICODE_STRING) / sizeof(wchar_t) + LongestPath);
    ULONG size = 0;
    if (!query ||
        query(file, ObjectName, buffer.data(), buffer.size() * sizeof(wchar_t), &size) < 0)
        return L"";
    const auto& name = *reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    const std::wstring_view path(name.Buffer, name.Length / sizeof(wchar_t));
    return path.starts_with(SystemForm) ? std::wstring(LongForm) += path.substr(SystemForm.size())
                                        : L"";
}

// The path of the open file, spelled as on the disk, and through every link to the file itself.
std::wstring FinalPathOf(HANDLE file) {
    std::wstring path(LongestPath, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), path.size(),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return PlainFormOf(length > 0 && length < path.size() ? path.substr(0, length)
                                                          : ObjectPathOf(file));
}

// Wine keeps a file's access as its Unix mode, onto which a security descriptor maps only
// roughly: there a new file cannot be given the target's, and replaces it only where its creation
// gave it the same.
bool KeepsWindowsSecurity() {
    return !GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
}

// A security descriptor that Windows made; it frees the block with the owner and lists in it.
using OwnedSecurity = OwnedLocalMemory;

struct FileSecurity {
    OwnedSecurity descriptor;
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL access = nullptr;
};

constexpr SECURITY_INFORMATION OwnerAndAccess =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

std::optional<FileSecurity> SecurityOf(HANDLE file, SECURITY_INFORMATION parts) {
    FileSecurity security;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(file, SE_FILE_OBJECT, parts, &security.owner,
                                        &security.group, &security.access, nullptr, &descriptor);
    security.descriptor.Reset(descriptor);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return std::nullopt;
    }
    return security;
}

// Gives the new file the target's owner, group, access list and, where the process may read it,
// its audit list. Owner and group are set only where they differ, which needs a right that the
// new file's creator may lack.
bool GiveSecurity(const std::wstring& name, HANDLE file, const FileSecurity& wanted,
                  SECURITY_INFORMATION parts) {
    const std::optional made =
        SecurityOf(file, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION);
    if (!made)
        return false;
    if (made->owner && wanted.owner && EqualSid(made->owner, wanted.owner))
        parts &= ~OWNER_SECURITY_INFORMATION;
    if (made->group && wanted.group && EqualSid(made->group, wanted.group))
        parts &= ~GROUP_SECURITY_INFORMATION;
    return SetFileSecurityW(name.c_str(), parts, wanted.descriptor.Get());
}

bool IsSameSid(PSID a, PSID b) {
    return a && b ? EqualSid(a, b) : a == b;
}

// Whether the new file grants what the target grants, to the same owner and group.
bool HasSameSecurity(HANDLE file, const FileSecurity& wanted) {
    const std::optional made = SecurityOf(file, OwnerAndAccess);
    const auto bytesOf = [](const PACL list) {
        return list ? std::string_view(reinterpret_cast<const char*>(list), list->AclSize)
                    : std::string_view();
    };
    SetLastError(ERROR_ACCESS_DENIED);
    return made && IsSameSid(made->owner, wanted.owner) && IsSameSid(made->group, wanted.group) &&
           bytesOf(made->access) == bytesOf(wanted.access);
}

// What the target is, as far as a replacement needs to know.
struct TargetFile {
    std::wstring path;
    DWORD attributes;
    std::optional<FileSecurity> security;
    SECURITY_INFORMATION securityParts;
};

// The file that the name opens now, or none with the reason in GetLastError. A folder, a device,
// a file with other names and a read-only file open as a refusal.
std::optional<TargetFile> OpenTarget(const std::wstring& name, bool& refused) {
    const bool withSecurity = KeepsWindowsSecurity();
    // The audit list comes along only where the process holds the right to read it.
    SECURITY_INFORMATION parts = OwnerAndAccess | SACL_SECURITY_INFORMATION;
    // The long form past the plain form's limit, as for the new file and the rename.
    const std::wstring path = LongFormOf(name);
    const auto open = [&](DWORD access) {
        return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | access, AnySharing, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    HANDLE opened = open(withSecurity ? READ_CONTROL | ACCESS_SYSTEM_SECURITY : READ_CONTROL);
    if (withSecurity && opened == INVALID_HANDLE_VALUE &&
        GetLastError() == ERROR_PRIVILEGE_NOT_HELD) {
        parts = OwnerAndAccess;
        opened = open(READ_CONTROL);
    }
    const OwnedFileHandle file(opened);
    if (!file) {
        // A name that opens nothing but has an entry is a link that leads nowhere yet: written in
        // place, it makes the file where it leads, and stays a link.
        const DWORD error = GetLastError();
        refused = error != ERROR_FILE_NOT_FOUND ||
                  GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        SetLastError(error);
        return std::nullopt;
    }

    BY_HANDLE_FILE_INFORMATION information;
    refused = true;
    if (!IsDiskFile(file.Get()) || !GetFileInformationByHandle(file.Get(), &information))
        return std::nullopt;
    constexpr DWORD NeverReplaced = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    // A file with other names is written in place, so that all of them show the new content.
    if ((information.dwFileAttributes & NeverReplaced) || information.nNumberOfLinks > 1) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    // A link leads to the file that gets the new content, and stays as it is.
    TargetFile target{FinalPathOf(file.Get()), information.dwFileAttributes & CarriedAttributes,
                      std::nullopt, parts};
    if (target.path.empty())
        return std::nullopt;
    if (!(target.security = SecurityOf(file.Get(), withSecurity ? parts : OwnerAndAccess)))
        return std::nullopt;
    refused = false;
    return target;
}

// FNV-1a: names that differ give numbers that differ.
std::uint64_t HashOf(std::wstring_view text) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const wchar_t unit : text)
        hash = (hash ^ unit) * 0x100000001B3;
    return hash;
}

// The name of the mutex of a target's turn at renames. A name holds no separator, so it is made
// from a number made from the path: two paths that make one number only wait for each other.
std::wstring TurnNameOf(const std::wstring& target) {
    const std::uint64_t hash = HashOf(target);
    wchar_t name[64];
    std::swprintf(name, std::size(name), L"Local\\file-rename-turn-%08lx%08lx",
                  static_cast<unsigned long>(hash >> 32), static_cast<unsigned long>(hash));
    return name;
}

// The mutex of a target's turn, made where no process has it yet. Another program can take the
// name for an object of its own: then there is none.
OwnedMutex TurnMutexOf(const std::wstring& target) {
    return OwnedMutex(CreateMutexW(nullptr, FALSE, TurnNameOf(target).c_str()));
}

// How many writers that let go of a file for a rename into it, in every process of the session,
// are between letting go and giving their turn back: a writer in place that finds none has nothing
// to wait out, for a rename that comes after its open meets that open. Counted in memory that every
// process maps under one name, kept mapped while the library is loaded. A process that dies while
// counted leaves the count high, which only makes writers look for the turn. Where the name holds
// an object of another kind, there is no count, and every writer looks; a program of the session
// that made the memory itself can make the count lie, as it could write the file itself.
class LettingGo {
public:
    LettingGo() : count(Count()) {
        if (count)
            InterlockedIncrement(count);
    }
    LettingGo(const LettingGo&) = delete;
    LettingGo& operator=(const LettingGo&) = delete;
    ~LettingGo() {
        if (count)
            InterlockedDecrement(count);
    }

    // Whether a writer may be between letting go of a file and its rename, as far as is known.
    static bool Possible() {
        volatile LONG* const count = Count();
        return !count || InterlockedCompareExchange(count, 0, 0) != 0;
    }

private:
    static volatile LONG* Count() {
        static const struct Shared {
            OwnedFileMapping mapping{CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr,
                                                        PAGE_READWRITE, 0, sizeof(LONG),
                                                        L"Local\\file-renames-letting-go")};
            OwnedMappedView view{
                mapping ? MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG))
                        : nullptr};
        } shared;
        return static_cast<volatile LONG*>(shared.view.Get());
    }

    volatile LONG* count;
};

// A turn at renaming a new file into one target, which the saves of this system's libraries take
// one at a time in every process, by the target's mutex; held while it lives. One that does not
// come within the patience is not waited for further. Without a mutex there is no turn.
class RenameTurn {
public:
    RenameTurn(OwnedMutex turnMutex, TurnPatience& patience) : mutex(std::move(turnMutex)) {
        // The turn of a holder that died is free.
        const DWORD waited = mutex ? patience.WaitFor(mutex.Get()) : WAIT_FAILED;
        taken = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (waited == WAIT_TIMEOUT)
            SetLastError(ERROR_TIMEOUT);
    }
    RenameTurn(const RenameTurn&) = delete;
    RenameTurn& operator=(const RenameTurn&) = delete;
    ~RenameTurn() {
        if (taken)
            ReleaseMutex(mutex.Get());
    }

    explicit operator bool() const { return taken; }

private:
    OwnedMutex mutex;
    bool taken = false;
};

}  // namespace

DWORD TurnPatience::WaitFor(HANDLE turn) {
    const DWORD began = GetTickCount();
    const DWORD waited = WaitForSingleObject(turn, CallPatience - spent);
    spent = std::min(CallPatience, spent + (GetTickCount() - began));
    return waited;
}

FileReplacement::FileReplacement(const std::wstring& name) : target(CompletedPath(name)) {
    // A name whose last part is empty names a folder, or nothing.
    if (target.empty() || NamesDevice(target) || StartOfFileName(target) == target.size())
        return;
    bool refused = false;
    const std::optional existing = OpenTarget(target, refused);
    if (refused) {
        creationError = GetLastError();
        return;
    }
    if (existing)
        target = existing->path;
    for (int attempt = 0; attempt < NameAttempts && !file; ++attempt) {
        replacement = NewFileName(target, UniqueTag());
        const DWORD attributes =
            existing && existing->attributes ? existing->attributes : FILE_ATTRIBUTE_NORMAL;
        file = File(CreateFileW(replacement.c_str(), GENERIC_WRITE | READ_CONTROL, 0, nullptr,
                                CREATE_NEW, attributes, nullptr));
        if (!file && (creationError = GetLastError()) != ERROR_FILE_EXISTS)
            break;
    }
    if (!file) {
        replacement.clear();
        return;
    }
    // A new file that cannot have the target's security does not take its place.
    if (existing &&
        !(KeepsWindowsSecurity() ? GiveSecurity(replacement, file.Handle(), *existing->security,
                                                existing->securityParts)
                                 : HasSameSecurity(file.Handle(), *existing->security))) {
        creationError = GetLastError();
        Discard();
    }
}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    file.Close();
    if (!placed && !replacement.empty())
        DeleteFileW(std::exchange(replacement, L"").c_str());
}

File FileReplacement::TakeFile() {
    return std::move(file);
}

Placement FileReplacement::Place(TurnPatience& patience) {
    if (replacement.empty())
        return NoReplacement();
    // The turn never refuses a save, whose content does not depend on what it replaces.
    const RenameTurn turn(TurnMutexOf(target), patience);
    return Rename();
}

Placement FileReplacement::Place(File& held, TurnPatience& patience) {
    if (replacement.empty())
        return NoReplacement();
    // Counted before `held` is let go, and until the turn is given back.
    const LettingGo lettingGo;
    const RenameTurn turn(TurnMutexOf(target), patience);
    if (!turn)
        return Placement::Failed;
    held.Close();
    return Rename();
}

Placement FileReplacement::NoReplacement() const {
    SetLastError(creationError);
    return std::ranges::count(FullVolumeErrors, creationError) > 0 ? Placement::Failed
                                                                   : Placement::Refused;
}

Placement FileReplacement::Rename() {
    // One rename: a reader of the target, and another save of it, see either file whole.
    if (MoveFileExW(replacement.c_str(), LongFormOf(target).c_str(), MoveFlags)) {
        placed = true;
        return Placement::Placed;
    }
    const DWORD error = GetLastError();
    if (std::ranges::count(RefusalErrors, error) == 0)
        return Placement::Failed;
    Discard();
    SetLastError(error);
    return Placement::Refused;
}

bool WaitOutRename(const File& opened, TurnPatience& patience) {
    // Where no writer had let go of a file as this one opened, no rename can be on its way into it.
    if (!LettingGo::Possible() || !IsDiskFile(opened.Handle()))
        return true;
    // A file that has no path to name a turn after takes no new file's place either.
    const std::wstring path = FinalPathOf(opened.Handle());
    if (path.empty())
        return true;
    // A save keeps the turn's mutex only from just before its rename to just after it: where no
    // process has it, no save is on its way to a rename, and one that comes later meets this open.
    OwnedMutex mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, TurnNameOf(path).c_str()));
    if (!mutex)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    // The turn is given back as soon as it comes.
    return static_cast<bool>(RenameTurn(std::move(mutex), patience));
}

bool WaitOutRename(const File& opened) {
    TurnPatience patience;
    return WaitOutRename(opened, patience);
}

Placement ReplaceFileContent(const std::wstring& target, const std::function<void(File)>& write,
                             TurnPatience& patience) {
    FileReplacement replacement(target);
    if (replacement)
        write(replacement.TakeFile());
    return replacement.Place(patience);
}
