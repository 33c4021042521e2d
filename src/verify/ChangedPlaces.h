// Says in one log line what a checked place of the game holds when it is not what the reference build
// holds: a slot, jump or call that leads into another module names that module's file (another mod got
// there first); anything else is a game executable that differs. Reads only the bytes the check itself
// covers; which module owns an address is asked of the system, never read from game memory.
#pragma once
#include <cstdint>

#include "verify/SignatureTable.h"

// The "found:" line for a signature row that failed. The row lies inside the verified image.
void LogSignatureMismatch(const SignatureEntry& row);

// The "found:" line for a virtual-table slot the installer refused: it held found instead of expected.
void LogRefusedSlot(const char* slotName, std::uint32_t found, std::uint32_t expected);

// The "found:" line for a call site the installer refused: its first byte and, for a relative call, where
// it now leads (target is only meaningful when opcode is the call opcode).
void LogRefusedCall(std::uint32_t site, std::uint8_t opcode, std::uint32_t target, std::uint32_t expectedTarget);
