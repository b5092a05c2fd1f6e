#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string_view>
#include <utility>

// The entry of a loaded module's import table for the function of that name, made writable.
// Throws when the module does not import it.
void** FindImport(HMODULE module, std::string_view name);

// The type of a patch, for one that is a member; and a patch.
#define PATCH_OF(function) ImportPatch<decltype(&function), std::to_array(#function)>
#define PATCH_IMPORT(module, function, ...) PATCH_OF(function)(module, __VA_ARGS__)

template <class Function, auto Name>
class ImportPatch;

// While it lives, a module's calls of one Windows function go to the test instead, which can
// pass them on by calling the function itself:
//
//     const auto fullDisk = PATCH_IMPORT(library.Module(), WriteFile, [](auto...) {
//         SetLastError(ERROR_DISK_FULL);
//         return FALSE;
//     });
template <class Result, class... Args, auto Name>
class ImportPatch<Result(WINAPI*)(Args...), Name> {
public:
    ImportPatch(HMODULE module, std::function<Result(Args...)> substitute)
        : entry(FindImport(module, Name.data())),
          original(std::exchange(*entry, reinterpret_cast<void*>(&Forward))) {
        replacement = std::move(substitute);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    ~ImportPatch() {
        *entry = original;
        replacement = nullptr;
    }

private:
    static Result WINAPI Forward(Args... args) { return replacement(args...); }

    static inline std::function<Result(Args...)> replacement;
    void** entry;
    void* original;
};
