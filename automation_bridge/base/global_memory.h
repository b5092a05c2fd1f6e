#pragma once

#include <windows.h>

#include <utility>

#include "host/windows_handle.h"

// Owns a block of movable global memory, and the lock on it once its bytes were asked for.
class CGlobalMemory {
public:
    explicit CGlobalMemory(HGLOBAL adopted) : block(adopted) {}
    CGlobalMemory(const CGlobalMemory&) = delete;
    CGlobalMemory& operator=(const CGlobalMemory&) = delete;
    ~CGlobalMemory() { Unlock(); }

    // Filled with zeros. Holds nothing when there is no such block to be had.
    static CGlobalMemory Alloc(SIZE_T bytes) {
        return CGlobalMemory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes));
    }

    // Null when there is no block.
    void* Lock() {
        if (block && !pointer)
            pointer = GlobalLock(block.Get());
        return pointer;
    }
    // Unlocked, and the receiver's to free.
    [[nodiscard]] HGLOBAL Detach() {
        Unlock();
        return block.Release();
    }

private:
    void Unlock() {
        if (std::exchange(pointer, nullptr))
            GlobalUnlock(block.Get());
    }

    OwnedGlobalMemory block;
    void* pointer = nullptr;
};
