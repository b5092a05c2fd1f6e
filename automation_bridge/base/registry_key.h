#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

struct RegistryKeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};

// Owns an open registry key.
using CRegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;
