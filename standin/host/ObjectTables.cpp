/*
 * TableBuilder lays out engine-style tables in one committed arena with bump allocation. Each name
 * entry stores its own index shifted left by one, its address is appended to names, and a
 * text-to-index map finds existing names again. PublishNames and PublishSlots copy the collected
 * vectors into fresh page-aligned memory. Reserve must come first, since Alloc measures against
 * arenaBytes.
 */
#include "ObjectTables.h"

#include <windows.h>

#include <cstring>

#include "HostLayout.h"
#include "HostMemory.h"

namespace standin {

namespace {

// Rounds up to a whole number of pages and relies on the page size being a power of two: 0x1001
// becomes 0x2000, 0 stays 0.
uint32_t PagesOf(uint32_t bytes) { return (bytes + TablePageSize - 1) & ~(TablePageSize - 1); }

}  // namespace

bool TableBuilder::Reserve(uint32_t bytes) {
    arenaBytes = PagesOf(bytes);
    arena = static_cast<uint8_t*>(VirtualAlloc(nullptr, arenaBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    return arena != nullptr;
}

void TableBuilder::ReleaseArena() {
    if (arena) VirtualFree(arena, 0, MEM_RELEASE);
    arena = nullptr;
}

uint32_t TableBuilder::Alloc(uint32_t size, uint32_t align) {
    // The alignment must be a power of two: with used 13 and align 8, at is 16. Nothing is freed
    // singly, and ReleaseArena drops the whole arena.
    const uint32_t at = (used + align - 1) & ~(align - 1);
    if (at + size > arenaBytes) return 0;
    used = at + size;
    return AddressOf(arena) + at;
}

uint32_t TableBuilder::AllocPages(uint32_t size) { return Alloc(PagesOf(size), TablePageSize); }

int TableBuilder::AddEntry(uint32_t entry, const std::string& key) {
    const int index = static_cast<int>(names.size());
    // The index is stored doubled, for example index 5 is written as 10.
    Field<int32_t>(entry, NameEntryIndex) = index << 1;
    names.push_back(entry);
    // emplace keeps the first index for a key, so a later entry with the same text does not
    // replace it in the lookup.
    if (!key.empty()) nameIndex.emplace(key, index);
    return index;
}

int TableBuilder::AddNonEntry(uint32_t word) {
    names.push_back(word);
    return static_cast<int>(names.size()) - 1;
}

int TableBuilder::Name(const std::string& text, bool ownPage) {
    auto found = nameIndex.find(text);
    // With ownPage a new entry is made even when the text exists. The map then still answers with
    // the older index.
    if (found != nameIndex.end() && !ownPage) return found->second;
    const uint32_t size = NameEntryText + static_cast<uint32_t>(text.size()) + 1;
    const uint32_t entry = ownPage ? AllocPages(size) : Alloc(size);
    if (!entry) return 0;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(entry + NameEntryText)), text.c_str(), text.size() + 1);
    return AddEntry(entry, text);
}

int TableBuilder::WideName(const wchar_t* text, const std::string& key) {
    // The lookup uses key rather than text, and an empty key is never looked up, so each call with
    // an empty key adds a new entry.
    auto found = key.empty() ? nameIndex.end() : nameIndex.find(key);
    if (found != nameIndex.end()) return found->second;
    const uint32_t length = static_cast<uint32_t>(std::wcslen(text));
    const uint32_t entry = Alloc(NameEntryText + (length + 1) * 2);
    if (!entry) return 0;
    // Flags is set only here, for 16-bit entries. The copy includes the terminator: length + 1
    // units of 2 bytes.
    Field<uint32_t>(entry, NameEntryFlags) = 1;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(entry + NameEntryText)), text, (length + 1) * 2);
    return AddEntry(entry, key);
}

uint32_t TableBuilder::ClassNamed(const std::string& name) const {
    auto found = classes.find(name);
    return found != classes.end() ? found->second : 0;
}

uint32_t TableBuilder::PublishNames() {
    const uint32_t nameBytes = static_cast<uint32_t>(names.size() * 4);
    const uint32_t data = AllocPages(nameBytes);
    if (data) std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(data)), names.data(), nameBytes);
    return data;
}

void* TableBuilder::PublishSlots(uint32_t readableSlots) {
    // Only readableSlots * 4 bytes are committed, so a read past them lands in the reserved but
    // uncommitted rest and faults. Committed memory starts zeroed, so slots beyond slots.size()
    // read 0. slots.size() must not exceed readableSlots.
    void* reserved = VirtualAlloc(nullptr, PagesOf(readableSlots * 4) + SlotGuardBytes, MEM_RESERVE, PAGE_NOACCESS);
    if (!reserved || !VirtualAlloc(reserved, readableSlots * 4, MEM_COMMIT, PAGE_READWRITE)) {
        if (reserved) VirtualFree(reserved, 0, MEM_RELEASE);
        return nullptr;
    }
    std::memcpy(reserved, slots.data(), slots.size() * 4);
    return reserved;
}

}  // namespace standin
