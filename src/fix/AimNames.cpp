#include "fix/AimNames.h"
#include "verify/GuardedRead.h"
#include "verify/HostAddresses.h"

#include <cstdio>
#include <cstring>

std::atomic<int32_t> AimNameIndices[AimNameCount] = {{AimNameUnknown}, {AimNameUnknown}, {AimNameUnknown},
                                                     {AimNameUnknown}};
int32_t AimNameScanNext = 0;

namespace {

const char* const WantedNames[AimNameCount] = {"Update", "ZBHijackAimer", "DLC1HijackAimer",
                                               "ZBMovementType_Tobrin_Takedown"};
constexpr char NonAscii = '?';
constexpr uint32_t FirstNonAscii = 0x80;
constexpr uintptr_t SlotPageBytes = 0x1000;

struct NameRead {
    const uint32_t* data;
    int32_t index;
    char* buffer;
    size_t capacity;
    bool present;  // false: a null entry
};

// Runs under the guard: the table and its entries may change or vanish while they are read.
void ReadNameUnguarded(void* context) {
    NameRead& read = *static_cast<NameRead*>(context);
    const volatile uint32_t* slots = read.data;
    const uint32_t entry = slots[read.index];
    if (entry == 0) return;
    const bool wide = (*reinterpret_cast<const volatile uint32_t*>(entry + FNameEntryField::Flags) &
                       FNameEntryField::WideFlag) != 0;
    const uint32_t text = entry + FNameEntryField::Text;
    size_t k = 0;
    for (; k + 1 < read.capacity; ++k) {
        const uint32_t c = wide ? reinterpret_cast<const volatile uint16_t*>(text)[k]
                                : reinterpret_cast<const volatile uint8_t*>(text)[k];
        if (c == 0) break;
        read.buffer[k] = c < FirstNonAscii ? static_cast<char>(c) : NonAscii;
    }
    read.buffer[k] = '\0';
    read.present = true;
}

struct NameFound {
    int name;
    int32_t index;
};

// A step of the search, kept in the context so that a fault can skip just the entry being read. What the
// scan changes is volatile: the guard abandons it at whatever instruction faults, so every change must be in
// memory before the next read that may fault, never only in a register.
struct NameScan {
    const uint32_t* data;
    volatile int32_t next;  // entry being read; moves on only when it is done
    int32_t end;
    volatile bool inSlots;  // reading the slot array itself, not the entry it points to
    volatile bool known[AimNameCount];
    volatile int foundCount;
    volatile NameFound found[AimNameCount];  // in the order found; an entry counts once foundCount covers it
};

// Whether the entry's text is exactly wanted; a character from 0x80 on never matches a wanted name.
bool EntryIs(uint32_t entry, bool wide, const char* wanted) {
    const uint32_t text = entry + FNameEntryField::Text;
    for (size_t k = 0;; ++k) {
        const uint32_t c = wide ? reinterpret_cast<const volatile uint16_t*>(text)[k]
                                : reinterpret_cast<const volatile uint8_t*>(text)[k];
        if (c != static_cast<uint8_t>(wanted[k])) return false;
        if (c == 0) return true;
    }
}

// Runs under the guard: compares the entries in place, without copying their texts.
void ScanNamesUnguarded(void* context) {
    NameScan& scan = *static_cast<NameScan*>(context);
    const volatile uint32_t* slots = scan.data;
    for (; scan.next < scan.end; scan.next = scan.next + 1) {
        scan.inSlots = true;
        const uint32_t entry = slots[scan.next];
        scan.inSlots = false;
        if (entry == 0) continue;
        const bool wide = (*reinterpret_cast<const volatile uint32_t*>(entry + FNameEntryField::Flags) &
                           FNameEntryField::WideFlag) != 0;
        for (int n = 0; n < AimNameCount; ++n) {
            if (scan.known[n] || !EntryIs(entry, wide, WantedNames[n])) continue;
            scan.known[n] = true;
            scan.found[scan.foundCount].name = n;
            scan.found[scan.foundCount].index = scan.next;
            scan.foundCount = scan.foundCount + 1;
        }
    }
}

bool AllNamesKnown() {
    for (const std::atomic<int32_t>& index : AimNameIndices)
        if (index.load(std::memory_order_relaxed) < 0) return false;
    return true;
}

// Appends ", name=index" (no comma first); a piece that does not fit whole is left out.
void AppendPiece(char* out, size_t capacity, size_t& length, const char* name, int32_t index) {
    if (capacity == 0) return;
    const int n = std::snprintf(out + length, capacity - length, "%s%s=%d", length == 0 ? "" : ", ", name,
                                static_cast<int>(index));
    if (n > 0 && length + static_cast<size_t>(n) < capacity) {
        length += static_cast<size_t>(n);
        return;
    }
    out[length] = '\0';
}

}  // namespace

bool ReadNameText(const uint32_t* namesData, int32_t index, char* buffer, size_t capacity) {
    if (namesData == nullptr || buffer == nullptr || capacity == 0) return false;
    NameRead read{namesData, index, buffer, capacity, false};
    if (!RunGuarded(&ReadNameUnguarded, &read)) {
        buffer[0] = '\0';
        return false;
    }
    return read.present;
}

bool FindAimNames(char* out, size_t capacity) {
    if (capacity > 0) out[0] = '\0';
    if (AllNamesKnown()) return false;
    const uint32_t* data = *HostPointer<const uint32_t* const*>(EngineGlobal::GNamesData);
    const int32_t count = *HostPointer<const int32_t*>(EngineGlobal::GNamesCount);
    if (data == nullptr || static_cast<uint32_t>(count) > AimNamesMaxCount) return false;

    const int32_t start = AimNameScanNext;
    const int32_t end = start + AimNamesPerPass < count ? start + AimNamesPerPass : count;
    NameScan scan{data, start, end, false, {}, 0, {}};
    for (int n = 0; n < AimNameCount; ++n) scan.known[n] = AimNameIndices[n].load(std::memory_order_relaxed) >= 0;
    // One guard for the whole step; an entry that faults is skipped for good and the scan goes on after it.
    // A fault in the slot array skips the rest of its page, past this step's end if need be: every slot
    // there would fault the same way.
    int faults = 0;
    while (scan.next < scan.end && faults < AimNameFaultsPerPass) {
        if (RunGuarded(&ScanNamesUnguarded, &scan)) continue;
        ++faults;
        if (!scan.inSlots) {
            scan.next = scan.next + 1;
            continue;
        }
        const uintptr_t slot = reinterpret_cast<uintptr_t>(data + scan.next);
        const uintptr_t nextPage = (slot & ~(SlotPageBytes - 1)) + SlotPageBytes;
        const int64_t skipTo = scan.next + static_cast<int64_t>((nextPage - slot + 3) / 4);
        scan.next = skipTo < count ? static_cast<int32_t>(skipTo) : count;  // past end: the next call starts there
    }
    size_t length = 0;
    for (int k = 0; k < scan.foundCount; ++k) {
        const int name = scan.found[k].name;
        const int32_t index = scan.found[k].index;
        AimNameIndices[name].store(index, std::memory_order_relaxed);
        AppendPiece(out, capacity, length, WantedNames[name], index);
    }
    if (scan.next > start) AimNameScanNext = scan.next;
    return scan.foundCount > 0;
}
