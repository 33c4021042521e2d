// Hostile engine tables: what a reader of GNames / GObjObjects must survive in a running game
// (freed entries, stale pointers, pages released under it, broken Outer chains, garbage headers).
#include <windows.h>

#include <vector>

#include "EngineInternal.h"
#include "HostLayout.h"
#include "TableDamage.h"

namespace standin {

namespace {

// Protect always covers PageSize bytes, and one names page holds EntriesPerPage = 1024 four-byte
// slots.
constexpr uint32_t PageSize = 0x1000;
constexpr uint32_t EntriesPerPage = PageSize / 4;
// GarbageNameEntries writes these into damaged slots, taking the three values in turn.
const uint32_t GarbagePointers[] = {0x0000BEEF, 0xDEAD0000, 0xFFFF1000};

// Copied by RememberTableDamageSetup, and every other function here reads it, so that call must
// come first, while the tables are still intact.
TableDamageSetup Setup{};
std::vector<uint32_t> SavedNames;                 // the GNames array as built
// Indexed by slot minus firstGeneratedObject; an empty slot records 0.
std::vector<uint32_t> SavedOuters;                // Outer of each generated object slot as built
uint32_t ProtectedNamesPage = 0;                  // page of the names array made unreadable (0: none)
// Set only when VirtualProtect succeeded, so RestoreEngineTables reopens just the pages that were
// actually closed.
bool VictimEntryProtected = false;
bool VictimObjectProtected = false;

// VirtualProtect acts on every page the PageSize-byte range touches. The previous protection is
// thrown away, and the result is true on success.
bool Protect(uint32_t address, DWORD protection) {
    DWORD previous = 0;
    return VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), PageSize, protection, &previous) != 0;
}

// Returns a reference so that damage and restore can write the slot; ObjectSlot only reads.
uint32_t& NameSlot(int index) { return At<uint32_t>(Setup.namesData + static_cast<uint32_t>(index) * 4); }
uint32_t ObjectSlot(int index) { return At<uint32_t>(Setup.objectsData + static_cast<uint32_t>(index) * 4); }

// Generated objects that are present and not the unreadable victim.
std::vector<uint32_t> UsableGeneratedObjects() {
    // Leaves out empty slots and the victim, so a damage that writes Outer fields never touches
    // the page made unreadable.
    std::vector<uint32_t> out;
    for (int i = Setup.firstGeneratedObject; i < Setup.endGeneratedObject; ++i) {
        const uint32_t object = ObjectSlot(i);
        if (object && object != Setup.victimObject) out.push_back(object);
    }
    return out;
}

bool ProtectNamesPage() {
    // Rounds up to the first page that lies wholly within the generated names. For example, with
    // firstGeneratedName 1500, firstPage = (1500 + 1023) / 1024 = 2, firstIndex is 2048, and
    // endGeneratedName must reach 3072. Since namesData is page aligned, namesData + 2048 * 4 is a
    // page start.
    const uint32_t firstPage = (static_cast<uint32_t>(Setup.firstGeneratedName) + EntriesPerPage - 1) / EntriesPerPage;
    const uint32_t firstIndex = firstPage * EntriesPerPage;
    if (firstIndex + EntriesPerPage > static_cast<uint32_t>(Setup.endGeneratedName)) {
        SetImageError("table damage: too few generated names for a whole unreadable page (raise paddingNames)");
        return false;
    }
    ProtectedNamesPage = Setup.namesData + firstIndex * 4;
    return Protect(ProtectedNamesPage, PAGE_NOACCESS);
}

}  // namespace

void RememberTableDamageSetup(const TableDamageSetup& setup) {
    Setup = setup;
    // Snapshots all namesCount slots, not only the generated ones, so a restore undoes any slot
    // write.
    SavedNames.assign(reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(setup.namesData)),
                      reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(setup.namesData)) + setup.namesCount);
    SavedOuters.clear();
    for (int i = setup.firstGeneratedObject; i < setup.endGeneratedObject; ++i) {
        const uint32_t object = ObjectSlot(i);
        SavedOuters.push_back(object ? Field<uint32_t>(object, ObjOuter) : 0);
    }
}

bool DamageEngineTables(TableDamage damage) {
    if (!ImageBuilt()) {
        SetImageError("table damage: the image is not built");
        return false;
    }
    switch (damage) {
    case TableDamage::NullNameEntries:
        // Every seventh generated name, starting from the first, becomes null.
        for (int i = Setup.firstGeneratedName; i < Setup.endGeneratedName; i += 7) NameSlot(i) = 0;
        return true;
    case TableDamage::GarbageNameEntries: {
        int k = 0;
        // Every eleventh generated name, starting from the fourth, gets a garbage pointer.
        for (int i = Setup.firstGeneratedName + 3; i < Setup.endGeneratedName; i += 11) NameSlot(i) = GarbagePointers[k++ % 3];
        return true;
    }
    case TableDamage::UnreadableNameEntry:
        // The victim entry's address is rounded down to its page before that page is closed.
        VictimEntryProtected = Protect(Setup.victimNameEntry & ~(PageSize - 1), PAGE_NOACCESS);
        return VictimEntryProtected;
    case TableDamage::UnreadableNamesPage:
        return ProtectNamesPage();
    case TableDamage::UnreadableObject:
        VictimObjectProtected = Protect(Setup.victimObject, PAGE_NOACCESS);
        return VictimObjectProtected;
    case TableDamage::LoopingOuter: {
        const std::vector<uint32_t> objects = UsableGeneratedObjects();
        // Needs 20 usable objects. Objects 0 and 1 become each other's Outer, and objects 2
        // through 13 form a chain 2 -> 3 -> ... -> 14 that ends at 14's own Outer.
        if (objects.size() < 20) return false;
        Field<uint32_t>(objects[0], ObjOuter) = objects[1];
        Field<uint32_t>(objects[1], ObjOuter) = objects[0];
        for (int i = 2; i < 14; ++i) Field<uint32_t>(objects[i], ObjOuter) = objects[i + 1];
        return true;
    }
    case TableDamage::NamesDataNull:
        At<uint32_t>(GNamesDataAddress) = 0;
        return true;
    case TableDamage::NamesCountTooSmall:
        At<int32_t>(GNamesCountAddress) = 1000;
        return true;
    case TableDamage::NamesCountTooLarge:
        At<int32_t>(GNamesCountAddress) = 2000000;
        return true;
    case TableDamage::ObjectsCountTooSmall:
        At<int32_t>(GObjObjectsCountAddress) = 999;
        return true;
    case TableDamage::ObjectsCountTooLarge:
        At<int32_t>(GObjObjectsCountAddress) = 4000001;
        return true;
    case TableDamage::UnreadableObjectSlots:
        // Raises the count well past objectsCount, so readers can step beyond the committed pages
        // of the slot array's reservation.
        At<int32_t>(GObjObjectsCountAddress) = 4000000;
        return true;
    }
    return false;
}

void RestoreEngineTables() {
    if (!ImageBuilt()) return;
    // Reopens the pages before the slot and Outer writes below, which would otherwise fault. Every
    // reopened page gets PAGE_READWRITE, whatever protection it had before.
    if (ProtectedNamesPage) Protect(ProtectedNamesPage, PAGE_READWRITE);
    ProtectedNamesPage = 0;
    if (VictimEntryProtected) Protect(Setup.victimNameEntry & ~(PageSize - 1), PAGE_READWRITE);
    VictimEntryProtected = false;
    if (VictimObjectProtected) Protect(Setup.victimObject, PAGE_READWRITE);
    VictimObjectProtected = false;
    for (size_t i = 0; i < SavedNames.size(); ++i) NameSlot(static_cast<int>(i)) = SavedNames[i];
    for (int i = Setup.firstGeneratedObject; i < Setup.endGeneratedObject; ++i) {
        const uint32_t object = ObjectSlot(i);
        if (object) Field<uint32_t>(object, ObjOuter) = SavedOuters[static_cast<size_t>(i - Setup.firstGeneratedObject)];
    }
    // Restores all four globals from Setup, which undoes every damage to a count or data pointer.
    At<uint32_t>(GNamesDataAddress) = Setup.namesData;
    At<int32_t>(GNamesCountAddress) = Setup.namesCount;
    At<uint32_t>(GObjObjectsDataAddress) = Setup.objectsData;
    At<int32_t>(GObjObjectsCountAddress) = Setup.objectsCount;
}

}  // namespace standin
