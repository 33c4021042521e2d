// The stand-in's record of the curve step (slot +0x158) and the m_settings switches the pitch tests
// drive: without a plug-in, the record must show the engine's own function at work.
#include <cmath>

#include "StandinImageShared.h"

using namespace standin;

namespace {

// thiscall passes the first argument in ECX and has the callee clear the stack, as the host calls
// these functions, so the hook can sit in a host table slot and call host functions directly.
#define HOSTCALL __attribute__((thiscall))

constexpr uint32_t ChaseTable = 0x1E53EC0;
// The curve step's slot in the chase camera table: the test puts its own occupant here and reads
// the record of what ran.
constexpr uint32_t CurveSlot = ChaseTable + 0x158;

// A slot occupant that asks the curve functions three times and then moves the stock result.
uint32_t StockCurve = 0;
float HOSTCALL ProbingCurveHook(uint32_t camera, float stickY, float position, float dt) {
    float v[3];
    for (int i = 0; i < 3; ++i)
        reinterpret_cast<void*(HOSTCALL*)(uint32_t, float*, float)>(static_cast<uintptr_t>(0xEE51A0))(camera, v, 0.5f);
    const float out = reinterpret_cast<float(HOSTCALL*)(uint32_t, float, float, float)>(
        static_cast<uintptr_t>(StockCurve))(camera, stickY, position, dt);
    return out * 0.5f;
}

}  // namespace

// doctest runs this body once per SUBCASE, so the positions set here and the resets at the end are
// applied on every pass.
TEST_CASE("stand-in curve step: the record shows what the stock function saw and did") {
    RequireStandinImage();
    SetCurvePosition(0, 0.5f);
    SetCurvePosition(1, 0.25f);
    FrameInput in;
    in.otherScript = false;

    SUBCASE("a quiet frame: the stock function keeps the position; nothing asks the curve") {
        EngineFrame(in);
        const CurveStepRecord r = LastCurveStep();
        CHECK(r.camera == 0);
        CHECK(r.positionIn == 0.5f);
        CHECK(r.stockPositionIn == 0.5f);
        CHECK(r.stockPositionOut == 0.5f);
        CHECK(r.positionOut == 0.5f);
        CHECK(r.curveCalls == 0);
        // On a quiet frame the position stays 0.5, so both pitches equal the curve's own pitch at
        // 0.5.
        CHECK(r.stockViewPitch == doctest::Approx(CameraViewPitchAt(0, 0.5f)));
        CHECK(r.viewPitch == doctest::Approx(r.stockViewPitch));
    }

    SUBCASE("the second camera, tilt bits and flag bits the stock function sets itself") {
        in.camera = 1;
        in.playerMoving = true;
        in.curveSetsChaseBits = 0x10000;
        EngineFrame(in);
        const CurveStepRecord r = LastCurveStep();
        CHECK(r.camera == 1);
        CHECK(r.positionIn == 0.25f);
        CHECK(r.settingsFlagsSeen == 0xC0u);
        CHECK(r.settingsFlagsAfter == 0xC0u);
        // The chase bit is clear when the stock function is entered and set once it returns, so
        // the function set it itself.
        CHECK((r.chaseFlagsSeen & 0x10000u) == 0);
        CHECK((r.chaseFlagsAfter & 0x10000u) != 0);
        CHECK(r.stockPositionOut > 0.25f);   // drifting to the moving player's tilt position
        const uint32_t camera = GetHostObjects().chaseCamera[1];
        // Clears that chase bit and zeroes the settings word at +0xA4 so later passes do not start
        // with them.
        HostAt<uint32_t>(camera + 0x120) &= ~0x10000u;
        PatchHostWord(GetHostObjects().chaseSettings[1] + 0xA4, 0);
    }

    SUBCASE("null m_settings: the engine runs on with its defaults; zero speed and divisor are set") {
        SetChaseSettingsPresent(0, false);
        in.mouseY = 8;
        EngineFrame(in);
        CurveStepRecord r = LastCurveStep();
        CHECK(r.settingsFlagsSeen == 0);
        CHECK(r.stockPositionOut > 0.5f);
        CHECK(std::isfinite(r.viewPitch));
        SetChaseSettingsPresent(0, true);
        // Putting m_settings back must restore the settings object's address at the camera's
        // +0x98.
        CHECK(HostAt<uint32_t>(GetHostObjects().chaseCamera[0] + 0x98) == GetHostObjects().chaseSettings[0]);

        const float speed = ChaseCurveSpeed(0);
        // With zero curve speed the stock function leaves the position at 0.5 even though mouse
        // counts arrive.
        SetChaseCurveSpeed(0, 0.0f);
        SetCurvePosition(0, 0.5f);
        EngineFrame(in);
        CHECK(LastCurveStep().stockPositionOut == 0.5f);
        SetChaseCurveSpeed(0, speed);
        SetChaseLinearDivisor(0, 0.5f);
        CHECK(HostAt<float>(GetHostObjects().chaseSettings[0] + 0xA0) == 0.5f);
        // After the divisor's write at +0xA0 is checked, it is left at 9000.
        SetChaseLinearDivisor(0, 9000.0f);
    }

    SUBCASE("an occupant of the slot: its calls of the curve functions are counted, its result kept") {
        // Saves the stock occupant so the hook can forward to it; the slot is put back right after
        // the frame, before any check reads the record.
        StockCurve = HostAt<uint32_t>(CurveSlot);
        PatchHostWord(CurveSlot, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ProbingCurveHook)));
        EngineFrame(in);
        PatchHostWord(CurveSlot, StockCurve);
        const CurveStepRecord r = LastCurveStep();
        CHECK(r.curveCalls == 3);
        CHECK(r.stockPositionOut == 0.5f);
        CHECK(r.positionOut == 0.25f);
        CHECK(r.viewPitch == doctest::Approx(CameraViewPitchAt(0, 0.25f)));
    }
    // Both cameras go back to 0.5, including camera 1, which started this case at 0.25.
    SetCurvePosition(0, 0.5f);
    SetCurvePosition(1, 0.5f);
}
