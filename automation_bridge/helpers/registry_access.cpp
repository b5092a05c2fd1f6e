/*
 * Wraps the Windows registry calls so that handles come back owned and failures are thrown. Names
 * and data travel as byte strings together with the registry's type code. ExistingValueType is the
 * exception to the throwing: it turns a failure into REG_NONE. CRegistryNames reads the counts
 * once, when it is built, and then fetches names by position.
 */
#include "automation_bridge/helpers/registry_access.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "automation_bridge/helpers/registry_status.h"

namespace {

constexpr DWORD ValueNameBufferSize = 16384;

const std::pair<std::string_view, HKEY> RootKeys[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// RegEnumValueA and RegEnumKeyExA differ only in arguments that are not needed here.
template <class Enumerator>
CXString ReadName(Enumerator enumerate, HKEY key, DWORD position, DWORD size) {
    // The buffer is filled up to size, and the copy made from c_str() ends at the first zero, so
    // the unused rest is dropped. A name that does not fit raises an error and is not cut short.
    CXString name(size, '\0');
    ThrowIfWin32Error(
        enumerate(key, position, name.data(), &size, nullptr, nullptr, nullptr, nullptr));
    return name.c_str();
}

}  // namespace

HKEY FindRootKey(std::string_view name) {
    for (const auto& [rootName, root] : RootKeys) {
        if (CompareTextA(name, rootName, NORM_IGNORECASE) == 0)
            return root;
    }
    return nullptr;
}

OwnedRegistryKey OpenKey(HKEY parent, const char* name, REGSAM access, bool createIfMissing) {
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExA(parent, name, 0, access, &opened);
    // Only a key that is not there leads to creation. Other failures, such as denied access, are
    // thrown.
    if (status == ERROR_FILE_NOT_FOUND && createIfMissing)
        return CreateKey(parent, name ? name : "", access);
    ThrowIfWin32Error(status);
    return OwnedRegistryKey(opened);
}

// A key that exists already is opened and its contents are kept, so this is no test for a new key.
OwnedRegistryKey CreateKey(HKEY parent, const char* name, REGSAM access) {
    // The class parameter is a pointer to writable characters, which a string literal cannot be
    // passed for.
    char noClass[] = "";
    HKEY created = nullptr;
    ThrowIfWin32Error(RegCreateKeyExA(parent, name, 0, noClass, REG_OPTION_NON_VOLATILE, access,
                                      nullptr, &created, nullptr));
    return OwnedRegistryKey(created);
}

// Windows refuses to delete a key that still has sub-keys, and that refusal is thrown.
void RemoveKey(HKEY parent, const CXString& name) {
    ThrowIfWin32Error(RegDeleteKeyA(parent, name.c_str()));
}

RegistryValue ReadValue(HKEY key, const CXString& name) {
    RegistryValue value{};
    DWORD size = 0;
    // Without a buffer the call only reports the type and the number of bytes.
    ThrowIfWin32Error(RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size));
    value.data.resize(size);
    ThrowIfWin32Error(RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                                       reinterpret_cast<BYTE*>(value.data.data()), &size));
    // The second call reports how many bytes it really wrote. If the value shrank in between, the
    // surplus is cut off here; if it grew, the call has already thrown.
    value.data.resize(size);
    return value;
}

DWORD ReadValueType(HKEY key, const CXString& name) {
    DWORD type = REG_NONE;
    ThrowIfWin32Error(RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, nullptr));
    return type;
}

DWORD ExistingValueType(HKEY key, const CXString& name) {
    DWORD type = REG_NONE;
    const LSTATUS status = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, nullptr);
    // A failure of whatever kind reads as REG_NONE, also one for want of the right to query, as
    // with a handle opened for KEY_WRITE alone.
    return status == ERROR_SUCCESS ? type : REG_NONE;
}

void WriteValue(HKEY key, const CXString& name, const RegistryValue& value) {
    ThrowIfWin32Error(RegSetValueExA(key, name.c_str(), 0, value.type,
                                     reinterpret_cast<const BYTE*>(value.data.c_str()),
                                     value.data.size()));
}

void RemoveValue(HKEY key, const CXString& name) {
    ThrowIfWin32Error(RegDeleteValueA(key, name.c_str()));
}

CXString ValueNameAt(HKEY key, DWORD position) {
    return ReadName(RegEnumValueA, key, position, ValueNameBufferSize);
}

// The key is borrowed, not owned, and must stay open as long as this object is used.
CRegistryNames::CRegistryNames(HKEY key, Kind kind) : key(key), kind(kind) {
    DWORD subKeys = 0, longestSubKey = 0, values = 0, longestValue = 0;
    ThrowIfWin32Error(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &longestSubKey,
                                       nullptr, &values, &longestValue, nullptr, nullptr, nullptr));
    count = kind == Values ? values : subKeys;
    longest = kind == Values ? longestValue : longestSubKey;
}

CXString CRegistryNames::At(DWORD position) const {
    // The registry counts characters, and one of them may take several bytes.
    constexpr DWORD MostBytesPerCharacter = 3;
    // RegEnumValueA takes the size for a signed 16-bit number.
    const DWORD size = std::min<DWORD>((longest + 1) * MostBytesPerCharacter, INT16_MAX);
    return kind == Values ? ReadName(RegEnumValueA, key, position, size)
                          : ReadName(RegEnumKeyExA, key, position, size);
}
