// The four engine names the aiming hook recognises functions and classes by, found in the engine's
// name table by the monitor a slice at a time.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

enum AimName : int {
    AimNameUpdate = 0,         // "Update"
    AimNameZBAimer = 1,        // "ZBHijackAimer"
    AimNameDLC1Aimer = 2,      // "DLC1HijackAimer"
    AimNameTakedown = 3,       // "ZBMovementType_Tobrin_Takedown"
    AimNameCount = 4,
};

constexpr int32_t AimNameUnknown = -1;
constexpr int32_t AimNamesPerPass = 50000;       // name entries read per FindAimNames call
// Each fault costs a whole exception dispatch (milliseconds under Wine on qemu): a count that claims far
// more entries than the array holds must neither cost one fault per entry nor hold the monitor in one call.
constexpr int AimNameFaultsPerPass = 64;        // a call ends at this many faults; the next goes on from there
constexpr uint32_t AimNamesMaxCount = 4000000;   // a larger name count is taken as not yet (or no longer) sane
constexpr size_t AimNameTextBytes = 64;          // a wanted name is plain ASCII of at most 30 characters

// GNames indices of the four names, -1 until found. Writer: FindAimNames (monitor), each an aligned
// 32-bit store, once; readers: the aiming hook (game thread, relaxed), which treats -1 as not yet known.
// C linkage: the hook's entry code loads the "Update" index directly.
extern "C" std::atomic<int32_t> AimNameIndices[AimNameCount];
extern int32_t AimNameScanNext;  // next GNames index FindAimNames reads; monitor thread only; only grows

// Copies the text of name entry index of the name table data as ASCII ("?" for characters from 0x80
// on), cut to capacity - 1 characters and terminated. False when the entry is null or cannot be read.
bool ReadNameText(const uint32_t* namesData, int32_t index, char* buffer, size_t capacity);

// One step of the search for the aiming names in the engine's name table: reads the next 50000
// entries, fewer when the step meets AimNameFaultsPerPass faults. True when this call found at least one name, with "name=index" pieces in out.
bool FindAimNames(char* out, size_t capacity);
