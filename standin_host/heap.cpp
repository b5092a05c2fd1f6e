/*
 * Keeps counted values in reusable slots, each with one count for the host and one for libraries,
 * and frees a slot when both reach zero. At closing, AbandonAll must run while library code is
 * still loaded, and Reclaim after it has gone.
 */
#include "standin_host/heap.h"

#include <string>
#include <utility>

#include "standin_host/ledger.h"

namespace standin {
namespace {

// Leaves the tag in the low byte alone: 0x10 becomes 0x110. A value from before the slot was freed
// then no longer matches it in SlotOf.
constexpr std::uint32_t AgeStep = 0x100;

}  // namespace

HostValue Heap::Add(std::unique_ptr<Cell> cell) {
    if (freeSlots.empty()) {
        slots.emplace_back();
        freeSlots.push_back(slots.size() - 1);
    }
    const std::uint32_t index = freeSlots.back();
    freeSlots.pop_back();
    slots[index].cell = std::move(cell);
    slots[index].held = 1;
    return ValueAt(index);
}

void Heap::Lend(const HostValue& value) {
    ++SlotOf(value)->lent;
}

void Heap::TakeBack(const HostValue& value) {
    Slot* slot = SlotOf(value);
    if (!slot || slot->lent == 0)
        return Ledger::Get().Fault("a value released twice, or by someone who did not own it");
    --slot->lent;
    FreeIfUnused(*slot);
}

void Heap::AbandonAll() {
    // Abandoning runs library code, which may add slots.
    for (std::size_t index = 0; index < slots.size(); ++index) {
        if (Cell* cell = slots[index].cell.get()) {
            const HostValue value = ValueAt(index);
            // Keeps the cell alive while its own Abandon runs. Drop looks the slot up again,
            // because the vector may have moved.
            Hold(value);
            cell->Abandon();
            Drop(value);
        }
    }
}

void Heap::Reclaim() {
    for (Slot& slot : slots) {
        if (std::exchange(slot.lent, 0) > 0) {
            Ledger::Get().Fault("a value of kind " + std::to_string(slot.cell->kind) +
                                " was never released");
            FreeIfUnused(slot);
        }
    }
}

HostValue Heap::ValueAt(std::size_t index) const {
    return {{slots[index].firstWord, index + 1}};
}

void Heap::Free(Slot& slot) {
    std::unique_ptr<Cell> cell = std::move(slot.cell);
    slot.firstWord += AgeStep;
    freeSlots.push_back(&slot - slots.data());
    if (cell->kind != HostValueList && cell->kind != HostValuePropList)
        return;

    doomed.push_back(std::move(cell));
    // Destroying a list drops its items, which may lead back here for an inner list. That call
    // only queues its cell, and the loop of the outermost call deletes it.
    if (std::exchange(isDeleting, true))
        return;
    while (!doomed.empty()) {
        cell = std::move(doomed.back());
        doomed.pop_back();
        cell.reset();
    }
    isDeleting = false;
}

}  // namespace standin
