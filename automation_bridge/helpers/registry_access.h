#pragma once

#include <windows.h>

#include <string_view>

#include "automation_bridge/base/xstring.h"
#include "host/windows_handle.h"

// The registry through its 8-bit functions. A failure is raised with its Windows code.

// Null for a text that names no root key. Letter case does not count.
HKEY FindRootKey(std::string_view name);

// No name opens the parent again.
OwnedRegistryKey OpenKey(HKEY parent, const char* name, REGSAM access, bool createIfMissing);
OwnedRegistryKey CreateKey(HKEY parent, const char* name, REGSAM access);
void RemoveKey(HKEY parent, const CXString& name);

struct RegistryValue {
    DWORD type;
    CXString data;
};

// The empty name is the key's default value.
RegistryValue ReadValue(HKEY key, const CXString& name);
DWORD ReadValueType(HKEY key, const CXString& name);
// REG_NONE also when there is no such value.
DWORD ExistingValueType(HKEY key, const CXString& name);
void WriteValue(HKEY key, const CXString& name, const RegistryValue& value);
void RemoveValue(HKEY key, const CXString& name);

// Positions count from 0.
CXString ValueNameAt(HKEY key, DWORD position);

// The names of the values or the sub-keys that a key has at this moment.
class CRegistryNames {
public:
    enum Kind { Values, SubKeys };

    CRegistryNames(HKEY key, Kind kind);

    DWORD Count() const { return count; }
    CXString At(DWORD position) const;

private:
    HKEY key;
    Kind kind;
    DWORD count = 0;
    DWORD longest = 0;
};
