/*
 * Writes the sections that follow layout detection: an index matching loaded class objects to the
 * two name lists, one block per listed class, blocks for the members those classes own, then
 * default objects and instances. Each section walks the slot snapshot in order and reads fields
 * through guarded reads, so an unreadable pointer reads as 0. The index must run first, because
 * the later sections see only the class addresses it fills into DumpSections.
 */
#include "dump/DumpSections.h"

#include "dump/DumpBlock.h"
#include "dump/ObjectNames.h"
#include "dump/SafeRead.h"
#include "verify/HostAddresses.h"

#include <cstring>

namespace {

constexpr std::uint32_t ClassBlockBytes = 512;
constexpr std::uint32_t ContainerBlockBytes = 256;
constexpr std::uint32_t MemberBlockBytes = 160;
constexpr std::uint32_t ObjectBlockBytes = 2048;   // default objects and instances
// The count covers default and instance blocks together, and the section stops at the 400th.
constexpr std::int32_t ObjectBlockLimit = 400;     // bounds the file's size in a crowded level
// This is the set's starting limit: 1024 values in 2048 slots. Needing more doubles it.
constexpr std::size_t MemberOuterStart = 1024;     // room for the outers of a usual level in one block
const char* const DefaultPrefix = "Default__";
const char* const ContainerClassNames[] = {"Function", "ScriptStruct", "State"};

// A failed read yields 0, which IsListed rejects.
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
bool IsContainer(const DumpContext& context, std::uint32_t object) {
    const ObjectNameText className = ObjectName(context, ClassOf(context, object));
    for (const char* container : ContainerClassNames) {
        if (std::strcmp(className.Text, container) == 0) return true;
    }
    return false;
}

bool IsDefaultObjectName(const ObjectNameText& name) {
    return std::strncmp(name.Text, DefaultPrefix, std::strlen(DefaultPrefix)) == 0;
}

// Rejecting 0 stops unfilled list entries, which are 0, from matching objects whose class read
// failed.
bool IsListed(const std::uint32_t* found, std::size_t count, std::uint32_t cls) {
    if (cls == 0) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (found[i] == cls) return true;
    }
    return false;
}

// Fills the list's entry named name, unless an earlier class took it.
void Claim(const char* const* list, std::size_t count, std::uint32_t* found, const char* name, std::uint32_t cls) {
    // There is no early exit: a name listed twice in one list gets the same class at each of its
    // entries.
    for (std::size_t i = 0; i < count; ++i) {
        if (found[i] == 0 && std::strcmp(list[i], name) == 0) found[i] = cls;
    }
}

}  // namespace

// Only objects whose own class is named "Class" count as class objects. The count line also
// includes classes that are on neither list.
void WriteClassIndex(DumpContext& context, DumpSections& sections) {
    unsigned count = 0;
    for (std::uint32_t object : Slots(context)) {
        if (object == 0 || !ObjectNameIs(context, ClassOf(context, object), "Class")) continue;
        ++count;
        const ObjectNameText name = ObjectName(context, object);
        Claim(DumpClassList, DumpClassCount, sections.DumpClasses, name.Text, object);
        Claim(InstanceClassList, InstanceClassCount, sections.InstanceClasses, name.Text, object);
    }
    std::fprintf(context.Output, "classes: %u\n", count);
}

void WriteClassSection(DumpContext& context, DumpSections& sections) {
    for (std::size_t i = 0; i < DumpClassCount; ++i) {
        // A class not found by the index gets one line instead of a block.
        if (sections.DumpClasses[i] == 0) {
            std::fprintf(context.Output, "class %s: not loaded\n", DumpClassList[i]);
            continue;
        }
        std::fputc('\n', context.Output);
        DumpObject(context, "CLASS", sections.DumpClasses[i], ClassBlockBytes);
    }
}

bool WriteMemberSection(DumpContext& context, DumpSections& sections) {
    // The set is reserved before seeding. The 0 entries of unloaded classes are ignored by
    // AddAddress.
    if (!ReserveAddresses(sections.MemberOuters, MemberOuterStart)) return AbortOutOfMemory(context);
    for (std::size_t i = 0; i < DumpClassCount; ++i) {
        if (!AddAddress(sections.MemberOuters, sections.DumpClasses[i])) return AbortOutOfMemory(context);
    }
    // First walk: collect containers as they are met, so members later in slot order are found.
    for (std::uint32_t object : Slots(context)) {
        // A container joins only once its outer is already in the set, so a container nested in
        // another one is added only when it comes after its outer in slot order.
        if (object == 0 || !HasAddress(sections.MemberOuters, OuterOf(object)) || !IsContainer(context, object)) continue;
        if (!AddAddress(sections.MemberOuters, object)) return AbortOutOfMemory(context);
    }
    // The second walk writes every object directly owned by a collected outer: 256 bytes for
    // containers and 160 bytes for plain members.
    for (std::uint32_t object : Slots(context)) {
        if (object == 0 || !HasAddress(sections.MemberOuters, OuterOf(object))) continue;
        DumpObject(context, "MEMBER", object, IsContainer(context, object) ? ContainerBlockBytes : MemberBlockBytes);
    }
    return true;
}

// One pass labels each object. DEFAULT needs both the "Default__" prefix and a class found for
// DumpClassList; otherwise membership in the instance list decides.
void WriteInstanceSection(DumpContext& context, DumpSections& sections) {
    std::fputc('\n', context.Output);
    for (std::uint32_t object : Slots(context)) {
        if (object == 0) continue;
        const std::uint32_t cls = ClassOf(context, object);
        if (IsDefaultObjectName(ObjectName(context, object)) && IsListed(sections.DumpClasses, DumpClassCount, cls)) {
            DumpObject(context, "DEFAULT", object, ObjectBlockBytes);
        } else if (IsListed(sections.InstanceClasses, InstanceClassCount, cls)) {
            DumpObject(context, "INSTANCE", object, ObjectBlockBytes);
        } else {
            continue;
        }
        // The check follows the write, so exactly 400 blocks appear before the limit line.
        if (++sections.BlocksWritten >= ObjectBlockLimit) {
            std::fputs("instance limit reached\n", context.Output);
            return;
        }
    }
}
