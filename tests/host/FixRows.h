// The eleven rows the installer patches in the stand-in's image, and the clean-up that puts them back,
// for host tests that install the fix.
#pragma once
#include <cstdint>

#include "HostImage.h"
#include "StandinImageShared.h"
#include "fix/FixState.h"

inline constexpr uint32_t ChaseTable = 0x1E53EC0;
inline constexpr uint32_t InputTable = 0x1E50618;
inline constexpr uint32_t ProcessInternal = 0x570400;

struct Row {
    int number;
    uint32_t address;  // slot address, or the call instruction
    uint32_t stock;    // slot value or call target in the reference build
    bool callSite;
};

// The eleven rows in the order the installer attempts them.
inline const Row Rows[] = {
    {1, ChaseTable + 0x130, 0xEE4FB0, false}, {2, ChaseTable + 0x13C, 0xEE5140, false},
    {3, ChaseTable + 0x158, 0xEE7620, false}, {4, ChaseTable + 0x140, 0xEE7560, false},
    {5, ChaseTable + 0x144, 0xEE5AF0, false}, {6, ChaseTable + 0x150, 0xEE5E40, false},
    {7, ChaseTable + 0x154, 0xEE6060, false}, {8, ChaseTable + 0x19C, 0xEE69D0, false},
    {9, InputTable + 0x148, 0xB4EC00, false},  {10, 0x57A908, ProcessInternal, true},
    {11, 0x576AA8, ProcessInternal, true},
};

inline uint32_t Current(const Row& row) {
    if (!row.callSite) return HostAt<uint32_t>(row.address);
    return row.address + 5 + HostAt<uint32_t>(row.address + 1);
}

// Through the stand-in's protection-aware write: the rows sit on read-only and execute-read pages.
inline void PutBack(const Row& row) {
    if (row.callSite) standin::PatchHostWord(row.address + 1, row.stock - row.address - 5);
    else standin::PatchHostWord(row.address, row.stock);
}

// Every row back to the reference build's value, foreign forwarders gone: the image as other tests expect it.
struct StockRowsAfterwards {
    ~StockRowsAfterwards() {
        standin::RemoveForeignHooks();
        for (const Row& row : Rows) PutBack(row);
    }
};
