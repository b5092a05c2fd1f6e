#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/extension_interfaces.h"

namespace standin {

// What a library's `Register` entered under one class and interface.
struct RegistryEntry {
    GUID classId;
    GUID interfaceId;
    std::map<std::string, std::string> values;  // the bytes put under each key
};

// Runs `Register` and returns the entries in the order in which they were added.
// Throws ScriptError.
std::vector<RegistryEntry> RunRegister(IMoaRegister& registration);

}  // namespace standin
