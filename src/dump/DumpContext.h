// The working record of one object dump: created by WriteObjectDump, dropped when it returns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dump/AddressSet.h"
#include "dump/DumpMemory.h"

struct DumpContext {
    std::FILE* Output = nullptr;            // the open dump file; owned by WriteObjectDump
    std::uint32_t NamesData = 0;            // GNames element array (host address)
    std::int32_t NamesCount = 0;            // GNames element count
    std::uint32_t* ObjectSlots = nullptr;   // GObjObjects snapshot in dump memory, slot order; 0 = empty slot
    std::size_t SlotCount = 0;              // entries of ObjectSlots
    AddressSet KnownObjects;                // distinct non-zero entries of ObjectSlots
    std::int32_t NameOffset = 0;            // FName inside a UObject; 0 until detected
    std::int32_t ClassOffset = 0;           // class pointer inside a UObject; 0 until detected
    bool OutOfMemory = false;               // a block of dump memory was refused; the dump stopped there

    DumpContext() = default;
    DumpContext(const DumpContext&) = delete;
    DumpContext& operator=(const DumpContext&) = delete;
    ~DumpContext() { DumpRelease(ObjectSlots); }
};

// The snapshot's slots in order, for range-for.
struct SlotRange {
    const std::uint32_t* First;
    const std::uint32_t* Last;
    const std::uint32_t* begin() const { return First; }
    const std::uint32_t* end() const { return Last; }
};
inline SlotRange Slots(const DumpContext& context) {
    return {context.ObjectSlots, context.ObjectSlots + (context.ObjectSlots != nullptr ? context.SlotCount : 0)};
}

// Marks the dump as stopped for want of memory and writes its abort line; always false.
inline bool AbortOutOfMemory(DumpContext& context) {
    context.OutOfMemory = true;
    std::fputs("out of memory: abort\n", context.Output);
    return false;
}
