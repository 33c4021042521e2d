// The sections of the dump file after the layout is known, in file order.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dump/DumpContext.h"

struct DumpSections {
    std::unordered_map<std::string, std::uint32_t> ClassesByName;  // objects whose class is "Class"; first wins
    std::unordered_set<std::uint32_t> WantedClasses;                // found classes of DumpClassList
    std::unordered_set<std::uint32_t> MemberOuters;                 // wanted classes and their containers
    std::unordered_set<std::uint32_t> InstanceClasses;              // found classes of InstanceClassList
    std::int32_t BlocksWritten = 0;                                 // default and instance blocks
};

void WriteClassIndex(DumpContext& context, DumpSections& sections);
void WriteClassSection(DumpContext& context, DumpSections& sections);
void WriteMemberSection(DumpContext& context, DumpSections& sections);
void WriteInstanceSection(DumpContext& context, DumpSections& sections);
