#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Files on a disk, told from the devices, consoles and pipes that open under a file's name too. A
// read of those may wait for good, so every library checks the handle before its first read, and
// KessFile and Tamberlo, which open by the system's own calls, check the name before they open it.

// Whether a full path names a device: Windows gives the names of DOS devices (NUL, CON, COM1 and
// the like, in any folder) a full path of this form, and pipes have one.
template <class Char>
bool IsDevicePath(std::basic_string_view<Char> fullPath) {
    constexpr Char DeviceRoot[] = {'\\', '\\', '.', '\\'};
    return fullPath.starts_with(std::basic_string_view<Char>(DeviceRoot, std::size(DeviceRoot)));
}

// The full path of a name, as Windows completes it; the name itself when it cannot.
std::wstring FullPathOf(const std::wstring& name);

inline bool NamesDevice(const std::wstring& name) {
    return IsDevicePath<wchar_t>(FullPathOf(name));
}

inline bool IsDiskFile(HANDLE file) {
    return GetFileType(file) == FILE_TYPE_DISK;
}
