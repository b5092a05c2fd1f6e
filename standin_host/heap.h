#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/values.h"

namespace standin {

// The low byte of a value's first word says what its second word is. Any other byte is void.
enum ValueTag : std::uint8_t {
    IntegerTag = 4,
    SymbolTag = 8,
    CellTag = 16,  // a slot of the heap, counted from 1; the rest of the first word is its age
};

constexpr ValueTag TagOf(const HostValue& value) {
    return static_cast<ValueTag>(value.words[0]);
}

// What a counted value refers to.
struct Cell {
    explicit Cell(HostValueType kind) : kind(kind) {}
    virtual ~Cell() = default;

    // Lets go of whatever belongs to a library or to a test, because the host is closing.
    virtual void Abandon() {}

    const HostValueType kind;
};

// The counted values of the process. References that the host holds and references lent to a
// library are counted apart, so a library that releases what is not its own is caught at once.
class Heap {
public:
    static Heap& Get();

    // The caller holds the one reference.
    HostValue Add(std::unique_ptr<Cell> cell);
    // Null for a value that is not counted or no longer lives.
    Cell* Find(const HostValue& value);

    void Hold(const HostValue& value);
    void Drop(const HostValue& value);
    void Lend(const HostValue& value);
    // Taking back what was not lent is a fault in the ledger.
    void TakeBack(const HostValue& value);

    void AbandonAll();
    // Takes back every reference that is still lent, each a fault in the ledger.
    void Reclaim();

private:
    struct Slot {
        std::unique_ptr<Cell> cell;
        std::uint32_t firstWord = CellTag;
        int held = 0;
        int lent = 0;
    };

    Slot* SlotOf(const HostValue& value);
    HostValue ValueAt(std::size_t index) const;
    void FreeIfUnused(Slot& slot) {
        if (slot.held == 0 && slot.lent == 0)
            Free(slot);
    }
    void Free(Slot& slot);

    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    // Containers wait here to be deleted one after another, so no nesting is too deep to free.
    std::vector<std::unique_ptr<Cell>> doomed;
    bool isDeleting = false;
};

// Every copy of a value passes through these, in benchmarks too.

inline Heap& Heap::Get() {
    // Never destroyed: a value may be dropped while the program ends.
    static Heap& heap = *new Heap;
    return heap;
}

inline Cell* Heap::Find(const HostValue& value) {
    const Slot* slot = SlotOf(value);
    return slot ? slot->cell.get() : nullptr;
}

inline void Heap::Hold(const HostValue& value) {
    ++SlotOf(value)->held;
}

inline void Heap::Drop(const HostValue& value) {
    Slot& slot = *SlotOf(value);
    --slot.held;
    FreeIfUnused(slot);
}

inline Heap::Slot* Heap::SlotOf(const HostValue& value) {
    const std::size_t index = value.words[1] - 1;
    return index < slots.size() && slots[index].firstWord == value.words[0] ? &slots[index]
                                                                            : nullptr;
}

}  // namespace standin
