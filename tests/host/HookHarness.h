// The installed fix inside the stand-in's image, and a game clock for this test program: what the host
// tests of the camera hooks share.
#pragma once
#include <windows.h>

#include "CallChecks.h"
#include "FixRows.h"
#include "ImportPatch.h"
#include "StandinImageShared.h"
#include "TestSupport.h"
#include "fix/FixState.h"
#include "fix/PatchInstaller.h"

inline void* ChaseCamera(int index) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(standin::GetHostObjects().chaseCamera[index]));
}
inline uint32_t& ChaseFlags(void* camera) {
    return HostAt<uint32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(camera)) + 0x120);
}
inline uint32_t& ChaseFlagsOf(int camera) { return ChaseFlags(ChaseCamera(camera)); }

// The fix installed with the default settings and the raw camera on; everything put back afterwards,
// the cameras' chase flags included.
struct InstalledFix {
    StockRowsAfterwards rows;
    const CameraSettings* savedSettings = CurrentSettings.load();
    uint32_t savedFlags[2] = {};
    InstalledFix() {
        RequireStandinImage();
        for (int camera = 0; camera < 2; ++camera) savedFlags[camera] = ChaseFlagsOf(camera);
        PublishSettings(CameraSettings{});
        SetRawCameraEnabled(true);
        char status[192];
        REQUIRE(InstallFix(status, sizeof status));
    }
    ~InstalledFix() {
        for (int camera = 0; camera < 2; ++camera) ChaseFlagsOf(camera) = savedFlags[camera];
        CurrentSettings.store(savedSettings);
        SetRawCameraEnabled(true);
        LastAimTime = -1.0;
    }
};

inline standin::FrameInput QuietFrame() {
    standin::FrameInput in;
    in.otherScript = false;
    return in;
}

// This program's QueryPerformanceCounter, replaced by a game clock: each frame starts its dt after the one
// before, and within a frame every read is a microsecond later than the one before (at most 0.25 ms), as
// a real counter moves while a frame runs.
namespace hookharness {
inline LONGLONG FrameTicks = 0;
inline LONGLONG ReadsInFrame = 0;
inline BOOL WINAPI GameCounter(LARGE_INTEGER* value) {
    const LONGLONG step = FixTimerFrequency / 1000000;
    const LONGLONG cap = FixTimerFrequency / 4000;
    const LONGLONG drift = ReadsInFrame++ * step;
    value->QuadPart = FrameTicks + (drift < cap ? drift : cap);
    return TRUE;
}
using CounterFn = BOOL(WINAPI*)(LARGE_INTEGER*);
}  // namespace hookharness

struct GameClock {
    hookharness::CounterFn real = nullptr;
    GameClock() {
        hookharness::FrameTicks = 1000 * FixTimerFrequency;
        hookharness::ReadsInFrame = 0;
        real = reinterpret_cast<hookharness::CounterFn>(RedirectImport(
            GetModuleHandleW(nullptr), "kernel32.dll", "QueryPerformanceCounter",
            reinterpret_cast<void*>(&hookharness::GameCounter)));
        const bool redirected = real != nullptr;
        REQUIRE(redirected);
    }
    ~GameClock() {
        RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "QueryPerformanceCounter", reinterpret_cast<void*>(real));
    }
    // The clock moves on by dt seconds: a new frame begins.
    void Advance(double dt) {
        hookharness::FrameTicks += static_cast<LONGLONG>(dt * static_cast<double>(FixTimerFrequency) + 0.5);
        hookharness::ReadsInFrame = 0;
    }
    // One frame of dt seconds: the clock moves on, then the engine reads the mouse and updates the camera.
    void Frame(double dt, standin::FrameInput in) {
        Advance(dt);
        in.dt = static_cast<float>(dt);
        standin::EngineFrame(in);
    }
};
