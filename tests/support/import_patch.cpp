/*
 * Walks the import descriptors of a loaded module until a function's name matches, and returns the
 * slot through which the module calls it.
 */
#include "tests/support/import_patch.h"

#include <stdexcept>
#include <string>

#include "tests/support/module_image.h"

void** FindImport(HMODULE module, std::string_view name) {
    const ModuleImage image(module);
    for (const IMAGE_IMPORT_DESCRIPTOR& source : image.Imports()) {
        // The two tables run in step: the lookup table keeps the names after loading, while the
        // entry at the same index holds the function's address.
        auto* lookup = image.At<IMAGE_THUNK_DATA>(source.OriginalFirstThunk);
        auto* entry = image.At<void*>(source.FirstThunk);
        for (; lookup->u1.AddressOfData; ++lookup, ++entry) {
            // An import by ordinal holds a number here, not the offset of a name.
            if (IMAGE_SNAP_BY_ORDINAL(lookup->u1.Ordinal))
                continue;
            const auto* named = image.At<IMAGE_IMPORT_BY_NAME>(lookup->u1.AddressOfData);
            if (name != reinterpret_cast<const char*>(named->Name))
                continue;
            DWORD protection = 0;
            // The slot stays writable, as ImportPatch writes it twice: on its making and at its
            // end.
            VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
            return entry;
        }
    }
    throw std::runtime_error(std::string(name) + " is not imported");
}
