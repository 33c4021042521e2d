#include "fix/AimNames.h"
#include "fix/GuardedRead.h"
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
    size_t length = 0;
    bool found = false;
    char text[AimNameTextBytes];
    for (int32_t i = start; i < end; ++i) {
        if (!ReadNameText(data, i, text, sizeof text)) continue;  // null or unreadable: skipped for good
        for (int n = 0; n < AimNameCount; ++n) {
            if (AimNameIndices[n].load(std::memory_order_relaxed) >= 0) continue;
            if (std::strcmp(text, WantedNames[n]) != 0) continue;
            AimNameIndices[n].store(i, std::memory_order_relaxed);
            found = true;
            AppendPiece(out, capacity, length, WantedNames[n], i);
        }
    }
    if (end > start) AimNameScanNext = end;
    return found;
}
