/*
 * Reads a module's headers and tables where the loader mapped them, going from the DOS header to
 * the NT headers, on to a data directory and from there to its table. It owns nothing, so the
 * module must stay loaded while its pointers are in use.
 */
#pragma once

#include <windows.h>

#include <span>

// The headers and tables of a loaded module.
class ModuleImage {
public:
    explicit ModuleImage(HMODULE module) : base(reinterpret_cast<char*>(module)) {}

    template <class Record>
    Record* At(DWORD offset) const {
        // The offset counts from the load address, not from the start of the file on disk.
        return reinterpret_cast<Record*>(base + offset);
    }
    const IMAGE_NT_HEADERS& Headers() const {
        return *At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
    }
    template <class Record>
    const Record* Directory(int entry) const {
        // The module must have this directory: a missing one has the address 0, which would give
        // the DOS header as a table.
        return At<Record>(Headers().OptionalHeader.DataDirectory[entry].VirtualAddress);
    }
    std::span<const IMAGE_IMPORT_DESCRIPTOR> Imports() const {
        const auto* first = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
        const auto* end = first;
        // The table carries no count; a descriptor without a name ends it.
        while (end->Name)
            ++end;
        return {first, end};
    }

private:
    char* base;
};
