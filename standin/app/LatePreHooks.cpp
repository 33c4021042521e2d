#include "LatePreHooks.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "HostImage.h"
#include "StandinLog.h"

namespace {

constexpr uint32_t ChaseCameraTable = 0x1E53EC0;
constexpr uint32_t PlayerInputTable = 0x1E50618;
constexpr uint32_t PlayerInputSlot = 0x148;

using QpfFunction = BOOL(WINAPI*)(LARGE_INTEGER*);

std::vector<unsigned long> LateSlots;  // written before any plug-in loads, read-only afterwards
std::vector<unsigned long> LateSites;
std::atomic<QpfFunction> RealQpf{nullptr};
std::atomic<bool> Applied{false};  // first caller applies, on whatever thread it runs (a plug-in's monitor)

void ApplyLatePreHooks() {
    for (unsigned long offset : LateSlots) {
        const uint32_t table = offset == PlayerInputSlot ? PlayerInputTable : ChaseCameraTable;
        const bool done = standin::PreHookSlot(table, static_cast<uint32_t>(offset));
        Step("image: slot +0x%lX pre-hooked late: %s", offset, done ? "yes" : "refused");
    }
    for (unsigned long site : LateSites) {
        const bool done = standin::PreRedirectCallSite(static_cast<uint32_t>(site));
        Step("image: call site %08lX pre-redirected late: %s", site, done ? "yes" : "refused");
    }
}

BOOL WINAPI QpfWithPreHooks(LARGE_INTEGER* frequency) {
    if (!Applied.exchange(true)) ApplyLatePreHooks();
    return RealQpf.load()(frequency);
}

IMAGE_THUNK_DATA32* FindImport(uint8_t* base, const char* dll, const char* function) {
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        if (_stricmp(reinterpret_cast<char*>(base + entry->Name), dll) != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk
                                                                                               : entry->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) == 0) return slots;
        }
    }
    return nullptr;
}

}  // namespace

void ConfigureLatePreHooks(const CameraFixOptions& options) {
    LateSlots = options.lateSlots;
    LateSites = options.lateSites;
}

void ArmLatePreHooks(HMODULE module) {
    if (LateSlots.empty() && LateSites.empty()) return;
    IMAGE_THUNK_DATA32* slot = FindImport(reinterpret_cast<uint8_t*>(module), "kernel32.dll", "QueryPerformanceFrequency");
    if (slot == nullptr) {
        Fail("late pre-hooks: the plug-in does not import QueryPerformanceFrequency");
        return;
    }
    DWORD previous = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous)) return;
    RealQpf.store(reinterpret_cast<QpfFunction>(static_cast<uintptr_t>(slot->u1.Function)));
    slot->u1.Function = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&QpfWithPreHooks));
    VirtualProtect(slot, sizeof *slot, previous, &previous);
    Step("asi: late pre-hooks armed");
}
