#include "dump/DumpSections.h"

#include "dump/DumpBlock.h"
#include "dump/DumpClassLists.h"
#include "dump/ObjectNames.h"
#include "dump/SafeRead.h"
#include "verify/HostAddresses.h"

#include <cstring>

namespace {

constexpr std::uint32_t ClassBlockBytes = 512;
constexpr std::uint32_t ContainerBlockBytes = 256;
constexpr std::uint32_t MemberBlockBytes = 160;
constexpr std::uint32_t ObjectBlockBytes = 2048;   // default objects and instances
constexpr std::int32_t ObjectBlockLimit = 400;     // bounds the file's size in a crowded level
const char* const DefaultPrefix = "Default__";
const std::size_t DefaultPrefixLength = 9;

std::uint32_t ClassOf(const DumpContext& context, std::uint32_t object) {
    std::uint32_t cls = 0;
    ReadU32(object + static_cast<std::uint32_t>(context.ClassOffset), cls);
    return cls;
}

std::uint32_t OuterOf(std::uint32_t object) {
    std::uint32_t outer = 0;
    ReadU32(object + UObjectField::Outer, outer);
    return outer;
}

// Functions, structures and states own further members (parameters, fields, state functions).
bool IsContainerClassName(const std::string& name) {
    return name == "Function" || name == "ScriptStruct" || name == "State";
}

bool IsDefaultObjectName(const std::string& name) {
    return name.size() >= DefaultPrefixLength && name.compare(0, DefaultPrefixLength, DefaultPrefix) == 0;
}

}  // namespace

void WriteClassIndex(DumpContext& context, DumpSections& sections) {
    unsigned count = 0;
    for (std::uint32_t object : context.ObjectSlots) {
        if (object == 0) continue;
        if (ObjectName(context, ClassOf(context, object)) != "Class") continue;
        ++count;
        sections.ClassesByName.emplace(ObjectName(context, object), object);  // an existing entry stays
    }
    std::fprintf(context.Output, "classes: %u\n", count);
}

void WriteClassSection(DumpContext& context, DumpSections& sections) {
    for (std::size_t i = 0; i < DumpClassCount; ++i) {
        const auto found = sections.ClassesByName.find(DumpClassList[i]);
        if (found == sections.ClassesByName.end()) {
            std::fprintf(context.Output, "class %s: not loaded\n", DumpClassList[i]);
            continue;
        }
        sections.WantedClasses.insert(found->second);
        std::fputc('\n', context.Output);
        DumpObject(context, "CLASS", found->second, ClassBlockBytes);
    }
}

void WriteMemberSection(DumpContext& context, DumpSections& sections) {
    sections.MemberOuters = sections.WantedClasses;
    // First walk: collect containers as they are met, so members later in slot order are found.
    for (std::uint32_t object : context.ObjectSlots) {
        if (object == 0 || sections.MemberOuters.count(OuterOf(object)) == 0) continue;
        if (IsContainerClassName(ObjectName(context, ClassOf(context, object)))) sections.MemberOuters.insert(object);
    }
    for (std::uint32_t object : context.ObjectSlots) {
        if (object == 0 || sections.MemberOuters.count(OuterOf(object)) == 0) continue;
        const bool container = IsContainerClassName(ObjectName(context, ClassOf(context, object)));
        DumpObject(context, "MEMBER", object, container ? ContainerBlockBytes : MemberBlockBytes);
    }
}

void WriteInstanceSection(DumpContext& context, DumpSections& sections) {
    for (std::size_t i = 0; i < InstanceClassCount; ++i) {
        const auto found = sections.ClassesByName.find(InstanceClassList[i]);
        if (found != sections.ClassesByName.end()) sections.InstanceClasses.insert(found->second);
    }
    std::fputc('\n', context.Output);

    for (std::uint32_t object : context.ObjectSlots) {
        if (object == 0) continue;
        const std::uint32_t cls = ClassOf(context, object);
        const std::string name = ObjectName(context, object);
        if (IsDefaultObjectName(name) && sections.WantedClasses.count(cls) != 0) {
            DumpObject(context, "DEFAULT", object, ObjectBlockBytes);
        } else if (sections.InstanceClasses.count(cls) != 0) {
            DumpObject(context, "INSTANCE", object, ObjectBlockBytes);
        } else {
            continue;
        }
        if (++sections.BlocksWritten >= ObjectBlockLimit) {
            std::fputs("instance limit reached\n", context.Output);
            return;
        }
    }
}
