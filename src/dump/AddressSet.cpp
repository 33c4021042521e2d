#include "dump/AddressSet.h"

#include "dump/DumpMemory.h"

namespace {

constexpr std::size_t LargestLimit = 0x10000000;  // 2^28 values: the slot block stays below 2 GB

std::size_t Spread(std::uint32_t value, std::size_t mask) {
    // Objects are aligned and close together: mix the bits so neighbours land apart.
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    return value & mask;
}

}  // namespace

AddressSet::~AddressSet() { DumpRelease(Slots); }

namespace {

// Places value in a set known to have room for it; true when it was new.
bool Place(AddressSet& set, std::uint32_t value) {
    for (std::size_t at = Spread(value, set.Mask);; at = (at + 1) & set.Mask) {
        if (set.Slots[at] == value) return false;
        if (set.Slots[at] != 0) continue;
        set.Slots[at] = value;
        ++set.Count;
        return true;
    }
}

// A new block of slots for limit values, the held values moved into it; the set is unchanged on failure.
bool Rebuild(AddressSet& set, std::size_t limit) {
    if (limit == 0) limit = 1;
    if (limit > LargestLimit) return false;
    std::size_t slotCount = 2;
    while (slotCount < limit * 2) slotCount *= 2;
    auto* slots = static_cast<std::uint32_t*>(DumpAllocate(slotCount * sizeof(std::uint32_t)));
    if (slots == nullptr) return false;

    AddressSet grown;
    grown.Slots = slots;
    grown.Mask = slotCount - 1;
    grown.Limit = limit;
    for (std::size_t at = 0; set.Slots != nullptr && at <= set.Mask; ++at) {
        if (set.Slots[at] != 0) Place(grown, set.Slots[at]);
    }
    DumpRelease(set.Slots);
    set.Slots = grown.Slots;
    set.Mask = grown.Mask;
    set.Count = grown.Count;
    set.Limit = grown.Limit;
    grown.Slots = nullptr;  // now owned by set
    return true;
}

}  // namespace

bool ReserveAddresses(AddressSet& set, std::size_t limit) {
    if (set.Slots != nullptr && set.Limit >= limit) return true;
    return Rebuild(set, limit);
}

bool AddAddress(AddressSet& set, std::uint32_t value) {
    if (value == 0 || HasAddress(set, value)) return true;
    // At most half the slots in use: every search meets an empty slot.
    if (set.Count >= set.Limit && !Rebuild(set, set.Limit * 2)) return false;
    Place(set, value);
    return true;
}

bool HasAddress(const AddressSet& set, std::uint32_t value) {
    if (value == 0 || set.Slots == nullptr) return false;
    for (std::size_t at = Spread(value, set.Mask);; at = (at + 1) & set.Mask) {
        if (set.Slots[at] == value) return true;
        if (set.Slots[at] == 0) return false;
    }
}
