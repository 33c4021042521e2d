// A set of non-zero 32-bit values (object addresses): open addressing in one block of dump memory,
// moved to a block twice as large when it fills. A block that cannot be had is a false result.
#pragma once
#include <cstddef>
#include <cstdint>

struct AddressSet {
    std::uint32_t* Slots = nullptr;  // 0 = empty slot
    std::size_t Mask = 0;            // slot count - 1 (a power of two)
    std::size_t Count = 0;           // distinct values held
    std::size_t Limit = 0;           // values it may hold (at most half its slots)

    AddressSet() = default;
    AddressSet(const AddressSet&) = delete;
    AddressSet& operator=(const AddressSet&) = delete;
    ~AddressSet();
};

// Makes room for at least limit values without a further block; false (set unchanged) when the memory
// cannot be had.
bool ReserveAddresses(AddressSet& set, std::size_t limit);
// Adds value (0 is never held and is ignored). False only when value is new and a larger block was refused.
bool AddAddress(AddressSet& set, std::uint32_t value);
bool HasAddress(const AddressSet& set, std::uint32_t value);
