// The sections of the dump file after the layout is known, in file order.
#pragma once
#include <cstdint>

#include "dump/AddressSet.h"
#include "dump/DumpClassLists.h"
#include "dump/DumpContext.h"

struct DumpSections {
    // The class object named by each list entry (0: not loaded); the first of equal names in slot order wins.
    std::uint32_t DumpClasses[ClassListCapacity] = {};      // entries of DumpClassList
    std::uint32_t InstanceClasses[ClassListCapacity] = {};  // entries of InstanceClassList
    AddressSet MemberOuters;                                // found dump classes and their containers
    std::int32_t BlocksWritten = 0;                         // default and instance blocks
};

void WriteClassIndex(DumpContext& context, DumpSections& sections);
void WriteClassSection(DumpContext& context, DumpSections& sections);
// False only when the dump ran out of memory (its abort line is written).
bool WriteMemberSection(DumpContext& context, DumpSections& sections);
void WriteInstanceSection(DumpContext& context, DumpSections& sections);
