#pragma once

#include <windows.h>

#include <utility>

// Owns a block of movable global memory, and the lock on it once its bytes were asked for.
class CGlobalMemory {
public:
    explicit CGlobalMemory(HGLOBAL adopted) : handle(adopted) {}
    CGlobalMemory(const CGlobalMemory&) = delete;
    CGlobalMemory& operator=(const CGlobalMemory&) = delete;
    ~CGlobalMemory() {
        if (handle)
            GlobalFree(Detach());
    }

    // Filled with zeros. Holds nothing when there is no such block to be had.
    static CGlobalMemory Alloc(SIZE_T bytes) {
        return CGlobalMemory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes));
    }

    // Null when there is no block.
    void* Lock() {
        if (handle && !pointer)
            pointer = GlobalLock(handle);
        return pointer;
    }
    // Unlocked, and the receiver's to free.
    [[nodiscard]] HGLOBAL Detach() {
        if (std::exchange(pointer, nullptr))
            GlobalUnlock(handle);
        return std::exchange(handle, nullptr);
    }

private:
    HGLOBAL handle;
    void* pointer = nullptr;
};
