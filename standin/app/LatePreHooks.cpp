/*
 * Pre-hooks the configured slots and call sites of the host image once, either at the first call
 * of a plug-in's redirected QueryPerformanceFrequency import or when ApplyLatePreHooksNow is
 * called at a stated time. ConfigureLatePreHooks must run before ArmLatePreHooks and before any
 * plug-in loads, since the lists and Timed are read without a lock.
 */
#include "LatePreHooks.h"

#include <atomic>
#include <vector>

#include "HostImage.h"
#include "ImportPatch.h"
#include "StandinLog.h"

namespace {

constexpr uint32_t ChaseCameraTable = 0x1E53EC0;
constexpr uint32_t PlayerInputTable = 0x1E50618;
constexpr uint32_t PlayerInputSlot = 0x148;

using QpfFunction = BOOL(WINAPI*)(LARGE_INTEGER*);

std::vector<unsigned long> LateSlots;  // written before any plug-in loads, read-only afterwards
std::vector<unsigned long> LateSites;
std::atomic<QpfFunction> RealQpf{nullptr};
std::atomic<bool> Applied{false};
bool Timed = false;   // applied at a stated time by the main thread; written before any plug-in loads  // first caller applies, on whatever thread it runs (a plug-in's monitor)

void ApplyLatePreHooks() {
    for (unsigned long offset : LateSlots) {
        // Only a slot equal to PlayerInputSlot goes to PlayerInputTable; every other offset goes
        // to ChaseCameraTable.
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
    ApplyLatePreHooksNow();
    return RealQpf.load()(frequency);
}

}  // namespace

void ConfigureLatePreHooks(const CameraFixOptions& options, bool timed) {
    LateSlots = options.lateSlots;
    LateSites = options.lateSites;
    // With both lists empty nothing is timed, and ArmLatePreHooks returns too.
    Timed = timed && !(LateSlots.empty() && LateSites.empty());
}

void ApplyLatePreHooksNow() {
    // Only the call that flips Applied from false to true applies, so a timed call racing a
    // plug-in's call applies once.
    if (!Applied.exchange(true)) ApplyLatePreHooks();
}

void ArmLatePreHooks(HMODULE module) {
    if (Timed || (LateSlots.empty() && LateSites.empty())) return;
    void* real = RedirectImport(module, "kernel32.dll", "QueryPerformanceFrequency",
                                reinterpret_cast<void*>(&QpfWithPreHooks));
    // Null means the module lacks that import: nothing is armed.
    if (real == nullptr) {
        Fail("late pre-hooks: the plug-in does not import QueryPerformanceFrequency");
        return;
    }
    RealQpf.store(reinterpret_cast<QpfFunction>(real));
    Step("asi: late pre-hooks armed");
}
