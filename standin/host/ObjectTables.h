// One builder for engine tables (GNames and GObjObjects) and the objects they list: an arena of its own
// (the game's heap), the name entries in index order, the object slots in slot order, the classes,
// packages and default objects by name, and the published arrays the image's table headers point at.
// The engine data (EngineData.cpp) and the dump scenes (DumpScene.cpp) are both built with it; each
// writes its own object headers and its own world.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin {

constexpr uint32_t TablePageSize = 0x1000;
constexpr uint32_t SlotGuardBytes = 0x10000;   // reserved, never committed, after the slot array: reads beyond fault

struct TableBuilder {
    uint8_t* arena = nullptr;
    uint32_t arenaBytes = 0;
    uint32_t used = 0;
    std::vector<uint32_t> names;                       // FNameEntry addresses in index order (0 or garbage allowed)
    std::unordered_map<std::string, int> nameIndex;
    std::vector<uint32_t> slots;                       // object addresses in slot order (0: empty)
    std::unordered_map<std::string, uint32_t> classes;
    std::unordered_map<uint32_t, uint32_t> defaults;   // class -> its default object
    std::unordered_map<std::string, uint32_t> packages;
    uint32_t linker = 0;

    // Commits an arena of bytes (rounded up to pages). False without memory.
    bool Reserve(uint32_t bytes);
    void ReleaseArena();
    // size bytes of the arena at the alignment; 0 when the arena is full.
    uint32_t Alloc(uint32_t size, uint32_t align = 8);
    // Whole pages of their own, so that a protection change touches nothing else.
    uint32_t AllocPages(uint32_t size);

    // Appends a name entry at the next index and writes that index into it; key "" is not looked up.
    int AddEntry(uint32_t entry, const std::string& key);
    // Appends a table word that is no entry (null, or garbage a reader must survive).
    int AddNonEntry(uint32_t word);
    // The index of the narrow name text: the existing one, or a new entry (on a page of its own with
    // ownPage, then always a new one).
    int Name(const std::string& text, bool ownPage = false);
    // A 16-bit name entry; with a key ("" for none) an existing one of that key is returned instead.
    int WideName(const wchar_t* text, const std::string& key);
    bool HasName(const std::string& text) const { return nameIndex.count(text) != 0; }

    uint32_t ClassNamed(const std::string& name) const;

    // The name array on pages of its own; 0 without memory.
    uint32_t PublishNames();
    // The slot array: readableSlots entries committed (the real ones copied, the rest 0) and a guard
    // reservation after them. Returns the reservation (the array's address), or nullptr without memory.
    void* PublishSlots(uint32_t readableSlots);
};

}  // namespace standin
