#include "host/disk_files.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "host/windows_handle.h"

namespace {

using namespace std::string_view_literals;

// The forms of a full path that pass over the system's completion of names and its limit on their
// length, for a path on a drive and for one on a server; and the form of the device namespace.
constexpr std::wstring_view LongForm = L"\\\\?\\";
constexpr std::wstring_view LongNetworkForm = L"\\\\?\\UNC\\";
constexpr std::wstring_view DeviceForm = L"\\\\.\\";

// A name in the verbatim or the native form reaches the system's namespace of devices as it
// stands; the full path that Windows completes for any other name may begin in it too.
constexpr std::wstring_view VerbatimRoots[] = {LongForm, L"\\??\\"};
constexpr std::wstring_view CompletedRoots[] = {DeviceForm, LongForm};
constexpr std::wstring_view ServerRoot = L"\\\\";
constexpr std::wstring_view VerbatimServerRoot = L"UNC\\";

// Folders of that namespace, and shares of every server, that hold pipes and mailslots.
constexpr std::array DeviceFolders = {L"pipe"sv, L"mailslot"sv};

// Windows takes the superscript one, two and three for digits after COM and LPT.
constexpr std::array DosDevices = {
    L"CON"sv,  L"PRN"sv,       L"AUX"sv,       L"NUL"sv,       L"COM1"sv, L"COM2"sv,
    L"COM3"sv, L"COM4"sv,      L"COM5"sv,      L"COM6"sv,      L"COM7"sv, L"COM8"sv,
    L"COM9"sv, L"COM\u00B9"sv, L"COM\u00B2"sv, L"COM\u00B3"sv, L"LPT1"sv, L"LPT2"sv,
    L"LPT3"sv, L"LPT4"sv,      L"LPT5"sv,      L"LPT6"sv,      L"LPT7"sv, L"LPT8"sv,
    L"LPT9"sv, L"LPT\u00B9"sv, L"LPT\u00B2"sv, L"LPT\u00B3"sv};
// The consoles, which Windows opens by these names when they stand alone.
constexpr std::array Consoles = {L"CONIN$"sv, L"CONOUT$"sv};

bool IsSeparator(wchar_t character) {
    return character == L'\\' || character == L'/';
}

// Device names are ASCII letters, digits and signs that have no case.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
    constexpr auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

bool IsOneOf(std::wstring_view name, std::span<const std::wstring_view> words) {
    return std::ranges::any_of(words, [name](auto word) { return EqualIgnoringCase(name, word); });
}

std::optional<std::wstring_view> After(std::wstring_view prefix, std::wstring_view path) {
    if (path.size() < prefix.size() || !EqualIgnoringCase(path.substr(0, prefix.size()), prefix))
        return std::nullopt;
    return path.substr(prefix.size());
}

std::wstring_view FirstPart(std::wstring_view path) {
    return path.substr(0, std::ranges::find_if(path, IsSeparator) - path.begin());
}

std::wstring_view AfterFirstPart(std::wstring_view path) {
    const std::wstring_view first = FirstPart(path);
    return path.substr(std::min(path.size(), first.size() + 1));
}

// A pipe or a mailslot of a server: its share is one of the device folders.
bool IsServerDevice(std::wstring_view afterServerRoot) {
    return IsOneOf(FirstPart(AfterFirstPart(afterServerRoot)), DeviceFolders);
}

// Within the namespace there are no folders to search and no extensions to drop: a device is
// named whole, and pipes and mailslots have folders of their own.
bool IsNamespaceDevice(std::wstring_view path) {
    if (const std::optional server = After(VerbatimServerRoot, path))
        return IsServerDevice(*server);
    return IsOneOf(FirstPart(path), DeviceFolders) || IsOneOf(path, DosDevices) ||
           IsOneOf(path, Consoles);
}

// Windows drops from the last part of a DOS path what follows a dot or a colon, and then the
// spaces at its end, before it looks for a device of that name.
bool IsDosDevice(std::wstring_view fullPath) {
    const auto start = std::find_if(fullPath.rbegin(), fullPath.rend(), IsSeparator).base();
    std::wstring_view name(start, std::find_if(start, fullPath.end(),
                                               [](wchar_t c) { return c == L'.' || c == L':'; }));
    while (name.ends_with(L' '))
        name.remove_suffix(1);
    return IsOneOf(name, DosDevices);
}

// A handle of the disk type that answers no question about its size, or has no name on its
// volume, is the volume itself or a whole disk.
bool IsVolumeItself(HANDLE handle) {
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return true;
    // Room for the length alone: a name that does not fit is no empty name.
    FILE_NAME_INFO name;
    return GetFileInformationByHandleEx(handle, FileNameInfo, &name, sizeof name) &&
           name.FileNameLength == 0;
}

// Whether a full path that the system completes as a path on a volume, and yet has the name of a
// DOS device, opens one: Wine knows no COM¹ and makes a file of that name, which is then a file to
// readers and writers alike. The handle asks for attributes alone, which Windows and Wine grant
// past every share mode and without waiting on a console, a pipe or a port. A name that opens
// nothing because nothing is there is a file yet to be made; any other refusal keeps it a device.
bool OpensDevice(const std::wstring& fullPath) {
    const OwnedFileHandle handle(CreateFileW(LongFormOf(fullPath).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                             nullptr));
    if (!handle) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    return GetFileType(handle.Get()) != FILE_TYPE_DISK;
}

}  // namespace

bool NamesDevice(const std::wstring& name) {
    if (IsOneOf(name, Consoles))
        return true;
    for (const std::wstring_view root : VerbatimRoots) {
        if (const std::optional rest = After(root, name))
            return IsNamespaceDevice(*rest);
    }
    const std::wstring full = FullPathOf(name);
    for (const std::wstring_view root : CompletedRoots) {
        if (const std::optional rest = After(root, full))
            return IsNamespaceDevice(*rest);
    }
    if (const std::optional server = After(ServerRoot, full))
        return IsServerDevice(*server);
    return IsDosDevice(full) && OpensDevice(full);
}

bool NamesDevice(const char* name) {
    const std::wstring wide = WideFileName(name);
    return !wide.empty() && NamesDevice(wide);
}

HandleTarget TargetOf(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return HandleTarget::Device;
    return IsVolumeItself(handle) ? HandleTarget::Volume : HandleTarget::File;
}

std::wstring FullPathOf(const std::wstring& name) {
    std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), full.size(), full.data(), nullptr);
    return length > 0 && length < full.size() ? full.substr(0, length) : name;
}

std::wstring CompletedPath(const std::wstring& name) {
    return name.starts_with(LongForm) ? name : FullPathOf(name);
}

std::wstring LongFormOf(const std::wstring& path) {
    if (path.size() < MAX_PATH || path.starts_with(LongForm) || path.starts_with(DeviceForm))
        return path;
    if (path.starts_with(ServerRoot))
        return std::wstring(LongNetworkForm) += path.substr(ServerRoot.size());
    return std::wstring(LongForm) += path;
}

std::wstring WideFileName(const char* name) {
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    std::wstring wide(MultiByteToWideChar(codePage, 0, name, -1, nullptr, 0), L'\0');
    if (wide.empty())
        return wide;
    MultiByteToWideChar(codePage, 0, name, -1, wide.data(), wide.size());
    wide.pop_back();
    return wide;
}
