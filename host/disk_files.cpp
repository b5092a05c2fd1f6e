#include "host/disk_files.h"

std::wstring FullPathOf(const std::wstring& name) {
    std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), full.size(), full.data(), nullptr);
    return length > 0 && length < full.size() ? full.substr(0, length) : name;
}
