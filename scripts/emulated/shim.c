// Preloaded into Wine's loader under QEMU, for the two things that Wine cannot do there unaided.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

// The machine's own programs could not load a 32-bit library.
__attribute__((constructor)) static void keep_from_children(void) {
    unsetenv("LD_PRELOAD");
}

// QEMU 7 takes MAP_FIXED_NOREPLACE for a mere hint. Wine keeps the stray mappings that result and
// then spends most of a minute probing around them at every start.
void* mmap64(void* wanted, size_t size, int protection, int flags, int file, off64_t offset) {
    static __typeof__(mmap64)* next;
    if (!next)
        next = dlsym(RTLD_NEXT, "mmap64");
    void* mapped = next(wanted, size, protection, flags, file, offset);
    if (!(flags & MAP_FIXED_NOREPLACE) || mapped == wanted || mapped == MAP_FAILED)
        return mapped;
    munmap(mapped, size);
    errno = EEXIST;
    return MAP_FAILED;
}

// A new Windows process must start in the emulator too.
int execv(const char* program, char* const arguments[]) {
    const int is_loader = strcmp(program, "/usr/lib/wine/wine") == 0;
    return execve(is_loader ? getenv("EMULATED_WINE") : program, arguments, environ);
}
