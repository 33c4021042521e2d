// What aiming costs: (1) a script function that is not the aimer's "Update", run through the
// redirected ProcessEvent call, against the same function through the stock call; (2) one step of the
// aim-name search (50000 name entries) against the monitor's 20 ms tick. Runs inside the stand-in's
// image. Under emulation absolute times mean little: compare the two figures of each pair.
#include <windows.h>

#include <cstdio>

#include "EngineInternal.h"
#include "HostImage.h"
#include "fix/AimNames.h"
#include "fix/AimingHook.h"
#include "fix/PatchInstaller.h"

namespace {

constexpr int Rounds = 5;              // best of: other processes disturb single runs
constexpr int ScriptCalls = 20000;     // script functions run per round and path
constexpr uint32_t EventCallSite = 0x576AA8;
constexpr uint32_t ProcessInternalAddress = 0x570400;
constexpr DWORD MonitorTickMs = 20;

LONGLONG Now() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

LONGLONG Frequency() {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

double Microseconds(LONGLONG ticks) { return static_cast<double>(ticks) * 1e6 / static_cast<double>(Frequency()); }

double Best(double current, double candidate) { return candidate < current ? candidate : current; }

uint32_t CallTarget(uint32_t site) { return site + 5 + *reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(site + 1)); }

// Microseconds per "Tick" of the player controller through the ProcessEvent call site as it is now.
double ScriptCallMicroseconds() {
    const standin::HostObjects o = standin::GetHostObjects();
    const LONGLONG start = Now();
    for (int i = 0; i < ScriptCalls; ++i)
        standin::RunScriptFunction(standin::ScriptPath::ProcessEvent, o.playerController, standin::Engine.tickFunction,
                                   1.0f / 60.0f, 0);
    return Microseconds(Now() - start) / ScriptCalls;
}

void ResetAimNames() {
    for (auto& index : AimNameIndices) index.store(AimNameUnknown);
    AimNameScanNext = 0;
}

}  // namespace

int main() {
    standin::ImageOptions options;
    options.farAimNames = true;   // more than 50000 names: a full search step
    if (!standin::BuildReferenceImage(options)) {
        std::printf("the stand-in image could not be built: %s\n", standin::LastImageError());
        return 1;
    }
    char found[256];
    ResetAimNames();
    while (!FindAimNames(found, sizeof found) || AimNameIndices[AimNameTakedown].load() < 0) {
        if (AimNameScanNext >= *reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(0x242B958))) break;
    }
    std::printf("aim names: Update=%d ZBHijackAimer=%d DLC1HijackAimer=%d takedown=%d\n",
                static_cast<int>(AimNameIndices[0].load()), static_cast<int>(AimNameIndices[1].load()),
                static_cast<int>(AimNameIndices[2].load()), static_cast<int>(AimNameIndices[3].load()));

    // (1) The same engine function through the stock call and through the hook.
    double stock = 1e30;
    double hooked = 1e30;
    const uint32_t hook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ProcessInternalHook));
    ScriptCallMicroseconds();   // warm up the emulator's translation of both paths
    if (!RedirectCall(EventCallSite, ProcessInternalAddress, hook)) {
        std::printf("the ProcessEvent call could not be redirected\n");
        return 1;
    }
    ScriptCallMicroseconds();
    for (int round = 0; round < Rounds; ++round) {
        hooked = Best(hooked, ScriptCallMicroseconds());
        RedirectCall(EventCallSite, hook, ProcessInternalAddress);
        stock = Best(stock, ScriptCallMicroseconds());
        RedirectCall(EventCallSite, ProcessInternalAddress, hook);
    }
    std::printf("script function that is not Update (%d calls per round, best of %d):\n", ScriptCalls, Rounds);
    std::printf("  stock call of ProcessInternal   %8.3f us per call\n", stock);
    std::printf("  through ProcessInternalHook     %8.3f us per call (+%.3f us, %.1f%%)\n", hooked, hooked - stock,
                (hooked - stock) * 100.0 / stock);
    std::printf("  call site now targets %08lX (the hook)\n", static_cast<unsigned long>(CallTarget(EventCallSite)));

    // (2) One search step of 50000 entries against the monitor's tick.
    double step = 1e30;
    int32_t read = 0;
    for (int round = 0; round < Rounds; ++round) {
        ResetAimNames();
        const LONGLONG start = Now();
        FindAimNames(found, sizeof found);
        step = Best(step, Microseconds(Now() - start) / 1000.0);
        read = AimNameScanNext;
    }
    double tick = 1e30;
    for (int round = 0; round < Rounds; ++round) {
        const LONGLONG start = Now();
        Sleep(MonitorTickMs);
        tick = Best(tick, Microseconds(Now() - start) / 1000.0);
    }
    std::printf("aim-name search step (%d entries read, best of %d):\n", static_cast<int>(read), Rounds);
    std::printf("  one step                        %8.3f ms\n", step);
    std::printf("  one monitor tick (Sleep 20 ms)  %8.3f ms measured\n", tick);
    std::printf("  a step costs %.1f%% of a nominal 20 ms tick\n", step * 100.0 / MonitorTickMs);
    ResetAimNames();
    return 0;
}
