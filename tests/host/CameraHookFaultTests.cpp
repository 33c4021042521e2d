// The camera hooks on the paths a running game can push them onto: axis deltas no mouse can send,
// settings published in the middle of a hook call, cameras that update out of the usual order, and
// a player input the engine has destroyed.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <windows.h>

#include "CallChecks.h"
#include "FixRows.h"
#include "HookHarness.h"
#include "ImportPatch.h"
#include "FrameProbe.h"
#include "StandinImageShared.h"
#include "TestSupport.h"
#include "fix/AimingHook.h"
#include "fix/ChaseInputHooks.h"
#include "fix/CurvePositionHook.h"
#include "fix/FixState.h"
#include "fix/InputFrames.h"
#include "fix/PatchInstaller.h"
#include "trace/Trace.h"
#include "trace/TraceTestHooks.h"

TEST_CASE("axis hook: a delta that is not finite or worth 2^31 counts or more stays with the game") {
    InstalledFix fix;
    // An aimer "seen in the future" keeps capture live whatever the clock does between frames.
    LastAimTime = 1e300;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        bool y;
        float delta;
        bool taken;
        int64_t counts;  // added to the axis's sum when taken
    };
    const Case cases[] = {
        {"ordinary X report (control)", false, 0.25f, true, 1},
        {"ordinary Y report (control)", true, -0.4f, true, 2},
        {"large but whole X report", false, 6.0e8f, true, 1920000000},
        {"NaN on X", false, std::numeric_limits<float>::quiet_NaN(), false, 0},
        {"NaN on Y", true, std::numeric_limits<float>::quiet_NaN(), false, 0},
        {"+infinity on X", false, inf, false, 0},
        {"-infinity on Y", true, -inf, false, 0},
        {"X worth more than 2^31 counts", false, 7.0e8f, false, 0},
        {"Y worth less than -2^31 counts", true, 6.0e8f, false, 0},
        {"largest float on X", false, std::numeric_limits<float>::max(), false, 0},
        {"lowest float on Y", true, -std::numeric_limits<float>::max(), false, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        standin::EngineFrame(QuietFrame());  // a frame without mouse: the axes start at 0
        const int64_t sumX = TakenCountSumX, sumY = TakenCountSumY;
        const int64_t takenX = FixCounters.CountsTakenX.load(), takenY = FixCounters.CountsTakenY.load();
        const int64_t native = FixCounters.MouseEventsLeftNative.load();

        standin::FrameExtras extras;
        extras.deltasX = c.y ? nullptr : &c.delta;
        extras.deltaXCount = c.y ? 0 : 1;
        extras.deltasY = c.y ? &c.delta : nullptr;
        extras.deltaYCount = c.y ? 1 : 0;
        standin::FrameInput in = QuietFrame();
        in.extras = &extras;
        standin::EngineFrame(in);
        const float axis = c.y ? standin::Probe.aLookUpEvents : standin::Probe.aTurnEvents;

        CHECK(standin::ConventionFaultCount() == 0);
        if (c.taken) {
            CHECK(axis == 0.0f);
            CHECK((c.y ? TakenCountSumY - sumY : TakenCountSumX - sumX) == c.counts);
            CHECK(FixCounters.MouseEventsLeftNative.load() == native);
            continue;
        }
        // The stock function ran on the axis itself: the game gets the delta as it came.
        if (std::isnan(c.delta)) CHECK(std::isnan(axis));
        else CHECK(axis == c.delta);
        CHECK(TakenCountSumX == sumX);
        CHECK(TakenCountSumY == sumY);
        CHECK(FixCounters.CountsTakenX.load() == takenX);
        CHECK(FixCounters.CountsTakenY.load() == takenY);
        CHECK(FixCounters.MouseEventsLeftNative.load() == native + 1);
    }
}

namespace {

// QueryPerformanceCounter of this program, redirected so that a settings snapshot can be published in
// the middle of a hook call: the hooks read the clock between their other steps.
using CounterFn = BOOL(WINAPI*)(LARGE_INTEGER*);
CounterFn RealCounter = nullptr;
const CameraSettings* PublishAtNextClockRead = nullptr;

BOOL WINAPI PublishingCounter(LARGE_INTEGER* value) {
    if (PublishAtNextClockRead != nullptr) {
        PublishSettings(*PublishAtNextClockRead);
        PublishAtNextClockRead = nullptr;
    }
    return RealCounter(value);
}

struct ClockPublishes {
    explicit ClockPublishes(const CameraSettings& next) {
        RealCounter = reinterpret_cast<CounterFn>(
            RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "QueryPerformanceCounter",
                           reinterpret_cast<void*>(&PublishingCounter)));
        const bool redirected = RealCounter != nullptr;
        REQUIRE(redirected);
        PublishAtNextClockRead = &next;
    }
    ~ClockPublishes() {
        RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "QueryPerformanceCounter",
                       reinterpret_cast<void*>(RealCounter));
        PublishAtNextClockRead = nullptr;
    }
};

// The camera's input slot, kept from being re-based as idle however long the machine paused.
CameraInputSlot& KeptSlot(void* camera) {
    CameraInputSlot& slot = FindCameraSlot(camera, NowSeconds());
    slot.SlotLastSeen = 1e300;
    slot.SlotYawRemainder = 0.0;
    return slot;
}

}  // namespace

TEST_CASE("camera hooks: a snapshot published during a call does not mix with the one the call began with") {
    InstalledFix fix;
    void* camera = ChaseCamera(0);

    SUBCASE("GetTweakYaw: FollowBehind and the sensitivity come from one snapshot") {
        CameraSettings first;
        first.FollowBehind = false;
        first.X = 1.0;
        CameraSettings second;
        second.FollowBehind = true;
        second.X = 2.0;
        PublishSettings(first);
        KeptSlot(camera);
        TakenCountSumX += 10;
        ChaseFlags(camera) &= ~0x1000000u;
        const double degreesBefore = FixCounters.YawDegrees.load();
        {
            ClockPublishes publish(second);
            GetTweakYawHook(camera, 1.0f / 60.0f, 0.0f, 0.0f);
        }
        CHECK((ChaseFlags(camera) & 0x1000000u) != 0);  // forced: the first snapshot has FollowBehind off
        // Ten counts at X 1.0 are 307.655 units: 307 added. At X 2.0 it would be 615.
        CHECK(FixCounters.YawDegrees.load() - degreesBefore == doctest::Approx(307.0 / RotationUnitsPerDegree));
        CHECK(CurrentSettings.load()->X == 2.0);  // the second snapshot did arrive during the call
        CurvePositionHook(camera, 0.0f, 0.5f, 1.0f / 60.0f);  // gives bit 24 back
    }
    SUBCASE("updateInput: WallStop comes from the snapshot the call checked first") {
        CameraSettings first;
        first.WallStop = true;
        CameraSettings second;
        second.WallStop = false;
        PublishSettings(first);
        LastTakenXTime = 1e300;  // the mouse moved "just now" whatever the clock says
        ChaseFlags(camera) &= ~0x1u;
        {
            ClockPublishes publish(second);
            UpdateInputHook(camera, 1.0f / 60.0f);
        }
        LastTakenXTime = -1.0;
        CHECK((ChaseFlags(camera) & 0x1u) != 0);  // WallStop on: bit 0x1 set
        CHECK(CurrentSettings.load()->WallStop == false);
    }
}

TEST_CASE("camera hooks: a player input the engine destroyed after its last axis event is never read") {
    InstalledFix fix;
    void* camera = ChaseCamera(0);
    LastAimTime = 1e300;  // capture stays live whatever the clock does
    TempFolder folder(L"destroyed-input");
    const std::wstring tracePath = folder.File(L"orvane-trace.csv");
    TraceResetForTests();
    REQUIRE(TraceOpen(tracePath.c_str()));

    REQUIRE(standin::UseDisposablePlayerInput());
    standin::SetInputBools(0x6);  // invert both axes on the copy: a read of it would show in the sign
    standin::FrameInput in = QuietFrame();
    in.mouseX = 4;
    standin::EngineFrame(in);
    REQUIRE(reinterpret_cast<uintptr_t>(LastPlayerInput) == standin::GetHostObjects().playerInput);
    standin::DestroyDisposablePlayerInput();
    TraceFlush();
    std::string before;
    REQUIRE(ReadWholeFile(tracePath, before));

    // Counts that were taken before the input went: the chase hooks still apply them, without invert or slider.
    CameraSettings settings;
    PublishSettings(settings);
    CameraInputSlot& slot = KeptSlot(camera);
    slot.SlotBaseY = TakenCountSumY;
    TakenCountSumX += 10;
    TakenCountSumY += 10;
    const double degreesBefore = FixCounters.YawDegrees.load();
    GetTweakYawHook(camera, 1.0f / 60.0f, 0.0f, 0.0f);
    CHECK(FixCounters.YawDegrees.load() - degreesBefore == doctest::Approx(307.0 / RotationUnitsPerDegree));
    CHECK(slot.SlotYawRemainder == doctest::Approx(0.655111).epsilon(1e-5));  // positive: no invert applied
    CurvePositionHook(camera, 0.0f, 0.5f, 1.0f / 60.0f);
    CHECK(AxisInvertFactor(AxisX) == 1.0);
    CHECK(AxisInvertFactor(AxisY) == 1.0);
    CHECK(GameSliderFactor(settings) == 1.0);
    CHECK(AimDegreesPerCount(settings, AxisX) == doctest::Approx(0.169 * 0.7));

    // The yaw record is written; the input record of the destroyed object is not.
    TraceFlush();
    std::string after;
    REQUIRE(ReadWholeFile(tracePath, after));
    const std::string added = after.substr(before.size());
    CHECK(added.find(",2,") != std::string::npos);
    CHECK(added.find(",4,") == std::string::npos);
    TraceResetForTests();
    standin::ReleaseDisposablePlayerInput();
    LastPlayerInput = nullptr;
}

TEST_CASE("FollowBehind off: after a camera's curve step its bit 24 is what the engine had, in any order of calls") {
    InstalledFix fix;
    CameraSettings settings;
    settings.FollowBehind = false;
    PublishSettings(settings);
    // "A"/"B": GetTweakYaw of camera 0/1; "a"/"b": its curve step.
    const char* const orders[] = {"Aa", "AAa", "ABab", "ABba", "ABAab", "BAAba", "AaBb", "ABBAba", "AbBab"};
    const uint32_t presets[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    constexpr uint32_t Bit24 = 0x1000000;
    for (const char* order : orders) {
        for (const auto& preset : presets) {
            const std::string orderText = order;
            CAPTURE(orderText);
            CAPTURE(preset[0]);
            CAPTURE(preset[1]);
            for (int camera = 0; camera < 2; ++camera) {
                uint32_t& flags = ChaseFlags(ChaseCamera(camera));
                flags = (flags & ~Bit24) | (preset[camera] ? Bit24 : 0);
            }
            for (const char* step = order; *step != '\0'; ++step) {
                const bool curve = *step >= 'a';
                const int camera = (curve ? *step - 'a' : *step - 'A');
                standin::RunCameraStep(camera, curve ? standin::CameraStep::CurveStep : standin::CameraStep::TweakYaw);
                const uint32_t bit = ChaseFlags(ChaseCamera(camera)) & Bit24;
                if (curve) CHECK(bit == (preset[camera] ? Bit24 : 0u));
                else CHECK(bit == Bit24);  // forced while the hand-over lasts
            }
        }
    }
    CHECK(standin::ConventionFaultCount() == 0);
}

TEST_CASE("FollowBehind off: no bit 24 is forced when the curve step cannot hand it back") {
    RequireStandinImage();
    StockRowsAfterwards restore;
    const CameraSettings* saved = CurrentSettings.load();
    constexpr uint32_t Bit24 = 0x1000000;
    const uint32_t kept = ChaseFlagsOf(0);
    ChaseFlagsOf(0) &= ~Bit24;
    // Another plug-in holds the curve-step slot: GetTweakYaw is hooked, the curve step is not ours.
    REQUIRE(standin::PreHookSlot(ChaseTable, 0x158));
    char status[256];
    CHECK_FALSE(InstallFix(status, sizeof status));
    CHECK(std::string(status).find("getNewCurvePosition NOT hooked") != std::string::npos);
    CameraSettings settings;
    settings.FollowBehind = false;
    PublishSettings(settings);
    SetRawCameraEnabled(true);
    const uint32_t tweaksBefore = standin::ReadStockCalls().getTweakYaw;
    int seenByCurveStep = 0, setAfterFrame = 0;
    for (int frame = 0; frame < 40; ++frame) {
        standin::EngineFrame(QuietFrame());
        if ((standin::LastCurveStep().chaseFlagsSeen & Bit24) != 0) ++seenByCurveStep;
        if ((ChaseFlagsOf(0) & Bit24) != 0) ++setAfterFrame;
    }
    CHECK(standin::ReadStockCalls().getTweakYaw - tweaksBefore == 40);  // the yaw hook did run every frame
    CHECK(seenByCurveStep == 0);
    CHECK(setAfterFrame == 0);
    CHECK(standin::ConventionFaultCount() == 0);
    ChaseFlagsOf(0) = kept;
    CurrentSettings.store(saved);
}

namespace {

// Chase cameras beyond the image's two: copies of camera 0 (table, settings, curve), bit 24 as given.
constexpr uint32_t ChaseCameraBytes = 0x200;
constexpr int MostCameras = 12;
alignas(16) uint8_t CameraCopies[MostCameras][ChaseCameraBytes];

void* CameraCopy(int index, bool bit24) {
    std::memcpy(CameraCopies[index], ChaseCamera(0), ChaseCameraBytes);
    uint32_t& flags = ChaseFlags(CameraCopies[index]);
    flags = (flags & ~0x1000000u) | (bit24 ? 0x1000000u : 0u);
    return CameraCopies[index];
}

}  // namespace

TEST_CASE("FollowBehind off: N cameras and an aimer between every GetTweakYaw and every curve step lose no hand-over") {
    InstalledFix fix;
    constexpr uint32_t Bit24 = 0x1000000;
    void* aimer = reinterpret_cast<void*>(static_cast<uintptr_t>(standin::GetHostObjects().aimer[0]));
    for (int cameras : {2, 8, 9, 12}) {
        CAPTURE(cameras);
        CameraSettings off;
        off.FollowBehind = false;
        PublishSettings(off);
        void* camera[MostCameras];
        bool engineBit[MostCameras];
        for (int i = 0; i < cameras; ++i) {
            engineBit[i] = i % 3 == 0;  // the engine's own bit 24, set on some cameras
            camera[i] = CameraCopy(i, engineBit[i]);
        }
        for (int frame = 0; frame < 6; ++frame) {
            CAPTURE(frame);
            const bool followBehind = frame == 5;  // the last frame reads FollowBehind=1 again
            if (followBehind) PublishSettings(CameraSettings{});
            int forced = 0;
            for (int i = 0; i < cameras; ++i) {
                GetTweakYawHook(camera[i], 1.0f / 60.0f, 0.0f, 0.0f);
                if (!engineBit[i] && (ChaseFlags(camera[i]) & Bit24) != 0) ++forced;
            }
            FindCameraSlot(aimer, NowSeconds());  // the aimer's update takes a slot as the aiming hook does
            for (int i = 0; i < cameras; ++i) {
                CurvePositionHook(camera[i], 0.0f, 0.5f, 1.0f / 60.0f);
                CAPTURE(i);
                CHECK((ChaseFlags(camera[i]) & Bit24) == (engineBit[i] ? Bit24 : 0u));
            }
            // Every camera that holds a slot through the frame is suppressed; only cameras beyond the table's
            // eight go without for that frame.
            int unset = 0;
            for (int i = 0; i < cameras; ++i) unset += engineBit[i] ? 0 : 1;
            const int expected = followBehind ? 0 : (cameras <= CameraSlotCount ? unset : unset - (cameras - CameraSlotCount));
            CHECK(forced >= expected);
        }
    }
}

TEST_CASE("camera slots: a pending hand-over is kept while its camera is updated, given up once it is idle") {
    RequireStandinImage();
    CameraInputSlot saved[CameraSlotCount];
    std::memcpy(saved, CameraSlots, sizeof saved);
    for (CameraInputSlot& slot : CameraSlots) slot = CameraInputSlot{nullptr, -1.0, 0, 0, 0.0, 0.0};
    uint8_t cameras[CameraSlotCount + 1] = {};
    const double start = 1000.0;
    for (int i = 0; i < CameraSlotCount; ++i) {
        CameraInputSlot& slot = BeginObjectUpdate(&cameras[i], start, 1.0f / 60.0f);
        slot.SlotBit24Pending = true;
    }
    NoteAxisEvent(start + 0.05);  // the next frame: slots of cameras that ran only before it may go
    struct Case {
        const char* name;
        double later;
        bool table;  // a table slot, else the one-call slot
    };
    const Case cases[] = {
        {"0.1 s later: every slot still holds a hand-over", 0.1, false},
        {"0.25 s later: still within the idle limit", 0.25, false},
        {"0.3 s later: the idle cameras' slots may go", 0.3, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        TakenCountSumX += 5;
        CameraInputSlot& slot = FindCameraSlot(&cameras[CameraSlotCount], start + c.later);
        CHECK(IsOneCallSlot(slot) == !c.table);
        CHECK(slot.SlotCamera == &cameras[CameraSlotCount]);
        // A table slot starts from the sums before this frame's events; the one-call slot applies nothing.
        CHECK(slot.SlotBaseX == (c.table ? FrameStartSumX : TakenCountSumX));
        CHECK_FALSE(slot.SlotBit24Pending);
    }
    std::memcpy(CameraSlots, saved, sizeof saved);
}
