/*
 * Finds a named import's slot in a loaded 32-bit module's import address table by walking its PE
 * headers. It then swaps the slot's function address for a replacement under a temporary
 * protection change and hands back the address the slot held.
 */
#include "ImportPatch.h"

#include <cstdint>
#include <cstring>

namespace {

IMAGE_THUNK_DATA32* FindImport(uint8_t* base, const char* dll, const char* function) {
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    // Descriptors end at the one with a zero Name. The DLL name is compared case-insensitively,
    // the function name case-sensitively.
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        if (_stricmp(reinterpret_cast<char*>(base + entry->Name), dll) != 0) continue;
        // Names are read from OriginalFirstThunk when the module has one, and from FirstThunk
        // otherwise. In both cases the result is written into the FirstThunk slot at the same
        // position.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk
                                                                                               : entry->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Imports by ordinal carry no name and can never match.
            if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) == 0) return slots;
        }
    }
    return nullptr;
}

}  // namespace

void* RedirectImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    IMAGE_THUNK_DATA32* slot = FindImport(reinterpret_cast<uint8_t*>(module), dll, function);
    if (slot == nullptr) return nullptr;
    DWORD previous = 0;
    // The slot's page is made writable just for the 4-byte store, and the previous protection is
    // put back afterwards.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous)) return nullptr;
    void* real = reinterpret_cast<void*>(static_cast<uintptr_t>(slot->u1.Function));
    slot->u1.Function = static_cast<DWORD>(reinterpret_cast<uintptr_t>(replacement));
    VirtualProtect(slot, sizeof *slot, previous, &previous);
    return real;
}
