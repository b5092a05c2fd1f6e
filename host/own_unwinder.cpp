// MinGW's start-up code asks whether its shared runtime is in the process, and if so hands this
// library's unwind tables to that runtime instead of to the unwinder that is linked in. After any
// other plug-in had loaded the runtime, our first exception would then end the host.
//
// This stands in for the import through which it asks, and never finds that one module.

#include <windows.h>

#include "host/ascii.h"

namespace {

HMODULE WINAPI FindModuleButSharedRuntime(const char* name) {
    HMODULE module = nullptr;
    if (!name || !EqualIgnoringAsciiCase(name, "libgcc_s_dw2-1.dll"))
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, name, &module);
    return module;
}

}  // namespace

auto* moduleHandleImport asm("__imp__GetModuleHandleA@4") = FindModuleButSharedRuntime;
