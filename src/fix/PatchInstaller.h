// Puts the camera hooks into the verified host: nine virtual-table slots and two call sites, each only
// while it still holds the reference build's stock value.
#pragma once
#include "verify/HostAddresses.h"

#include <cstddef>

// Room for the longest status text, the one with every group failed (237 characters), and its terminator:
// the "fix:" line a player reads must never lose its last group.
constexpr size_t InstallStatusCapacity = 256;

// Installs the hooks; true when mouse capture and the three chase-camera hooks that use it are in place.
// Leaves a one-line status text in status (cut to capacity, always terminated).
bool InstallFix(char* status, size_t capacity);

// Logs one "found:" line for each slot or call site that the last InstallFix refused because it held
// another value than the reference build: what it leads to instead (another mod's module, or not).
void LogRefusedPatches();

// Exchanges the 32-bit slot at base + offset for replacement when it holds expected.
bool PatchVtableSlot(HostAddress base, HostOffset offset, uint32_t expected, uint32_t replacement);

// Retargets the call rel32 at site from expectedTarget to newTarget.
bool RedirectCall(HostAddress site, HostAddress expectedTarget, HostAddress newTarget);
