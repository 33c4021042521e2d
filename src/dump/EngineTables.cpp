#include "dump/EngineTables.h"

#include "dump/SafeRead.h"
#include "verify/HostAddresses.h"

namespace {

// Counts outside these bounds mean the globals were read before the engine filled them, or from a
// build that keeps something else there.
constexpr std::int32_t NamesCountLowest = 1001;
constexpr std::int32_t NamesCountHighest = 1999999;
constexpr std::int32_t SlotCountLowest = 1000;
constexpr std::int32_t SlotCountHighest = 4000000;

bool AbortObjects(DumpContext& context) {
    std::fputs("GObjObjects not readable or implausible: abort\n", context.Output);
    return false;
}

}  // namespace

bool ReadEngineTables(DumpContext& context) {
    std::uint32_t namesData = 0;
    std::int32_t namesCount = 0;
    const bool namesRead = ReadU32(EngineGlobal::GNamesData, namesData);
    const bool countRead = ReadI32(EngineGlobal::GNamesCount, namesCount);
    context.NamesData = namesData;
    context.NamesCount = namesCount;
    if (!namesRead || !countRead || namesData == 0 || namesCount < NamesCountLowest || namesCount > NamesCountHighest) {
        std::fputs("GNames not readable or implausible: abort\n", context.Output);
        return false;
    }

    std::uint32_t objectsData = 0;
    std::int32_t slotCount = 0;
    const bool objectsRead = ReadU32(EngineGlobal::GObjObjectsData, objectsData);
    const bool slotsRead = ReadI32(EngineGlobal::GObjObjectsCount, slotCount);
    if (!objectsRead || !slotsRead || objectsData == 0 || slotCount < SlotCountLowest || slotCount > SlotCountHighest) {
        return AbortObjects(context);
    }

    // One copy of the whole array: the game may grow or shuffle it while the dump walks the snapshot.
    const std::size_t slots = static_cast<std::size_t>(slotCount);
    context.ObjectSlots = static_cast<std::uint32_t*>(DumpAllocate(slots * sizeof(std::uint32_t)));
    if (context.ObjectSlots == nullptr) return AbortOutOfMemory(context);
    context.SlotCount = slots;
    if (!SafeRead(context.ObjectSlots, objectsData, slots * sizeof(std::uint32_t))) {
        DumpRelease(context.ObjectSlots);
        context.ObjectSlots = nullptr;
        context.SlotCount = 0;
        return AbortObjects(context);
    }
    if (!ReserveAddresses(context.KnownObjects, slots)) return AbortOutOfMemory(context);
    for (std::uint32_t object : Slots(context)) AddAddress(context.KnownObjects, object);  // room for every slot
    std::fprintf(context.Output, "GNames %d entries, GObjObjects %u slots, %u objects\n", namesCount,
                 static_cast<unsigned>(slotCount), static_cast<unsigned>(context.KnownObjects.Count));
    return true;
}
