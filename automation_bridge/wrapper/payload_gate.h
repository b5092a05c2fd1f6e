#pragma once

#include <utility>

// The one way into a wrapper for a payload, which is an address. The factory opens the gate while
// it makes a wrapper and fills it; the wrapper made meanwhile is the only one that it lets in. An
// address that a script gives could point anywhere, so a script finds the gate shut.
class CPayloadGate {
public:
    CPayloadGate() : outer(std::exchange(open, this)) {}
    CPayloadGate(const CPayloadGate&) = delete;
    CPayloadGate& operator=(const CPayloadGate&) = delete;
    ~CPayloadGate() { open = outer; }

    // For every wrapper as it is made: the first one made while the gate is open takes it.
    static void Claim(const void* wrapper) {
        if (open && !open->wrapper)
            open->wrapper = wrapper;
    }
    static bool Admits(const void* wrapper) { return open && open->wrapper == wrapper; }

private:
    // A wrapper may make another while it is filled, which has a gate of its own.
    static inline CPayloadGate* open = nullptr;
    CPayloadGate* const outer;
    const void* wrapper = nullptr;
};
