// The working record of one object dump: created by WriteObjectDump, dropped when it returns.
#pragma once
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

struct DumpContext {
    std::FILE* Output = nullptr;               // the open dump file; owned by WriteObjectDump
    std::uint32_t NamesData = 0;               // GNames element array (host address)
    std::int32_t NamesCount = 0;               // GNames element count
    std::vector<std::uint32_t> ObjectSlots;    // GObjObjects snapshot, slot order; 0 = empty slot
    std::unordered_set<std::uint32_t> KnownObjects;  // distinct non-zero entries of ObjectSlots
    std::int32_t NameOffset = 0;               // FName inside a UObject; 0 until detected
    std::int32_t ClassOffset = 0;              // class pointer inside a UObject; 0 until detected
};
