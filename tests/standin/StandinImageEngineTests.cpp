// The stand-in's host functions and engine: reached through the virtual tables and call sites with
// the host's calling conventions, and behaving as a game the raw-mouse camera can be measured in.
#include <cmath>
#include <vector>

#include "BreakageScope.h"
#include "StandinImageShared.h"

using namespace standin;

namespace {

// thiscall passes the first argument in ECX and has the callee clear the stack, as the host does;
// every host function pointer type below uses it.
#define HOSTCALL __attribute__((thiscall))

struct Vec { float x, y, z; };
// Filled by the obstruction function through its pointer; only yaw and pitch are checked, and both
// must come back zero from the initial 7s.
struct Speed { int32_t yaw, pitch, roll; uint32_t flags; };

// Reads the 32-bit function address stored at table + offset in host memory and casts it to F; At
// casts a bare address instead.
template <class F>
F SlotOf(uint32_t table, uint32_t offset) {
    return reinterpret_cast<F>(static_cast<uintptr_t>(HostAt<uint32_t>(table + offset)));
}
template <class F>
F At(uint32_t address) { return reinterpret_cast<F>(static_cast<uintptr_t>(address)); }

constexpr uint32_t ChaseTable = 0x1E53EC0;
constexpr uint32_t InputTable = 0x1E50618;

// A test's own axis-accumulate hook: records every event, then runs the stock function.
struct AxisEventSeen { uint32_t axisOffset; int32_t key, number; float delta; };
// Filled by RecordingAxisHook; the mouse case clears it before each frame and reads the events in
// order, horizontal ones first.
std::vector<AxisEventSeen> Seen;
void HOSTCALL RecordingAxisHook(uint32_t input, float* axis, float delta) {
    // The axis is recorded as its offset inside the input object (0x11C for turning, 0x128 for the
    // vertical axis), and the words at +0xF0 and +0xF4 are recorded as the key and number.
    Seen.push_back({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(axis)) - input, HostAt<int32_t>(input + 0xF0),
                    HostAt<int32_t>(input + 0xF4), delta});
    // Forwards to 0xB4EC00, the stock address the input table's slot +0x148 holds, so the axis
    // still accumulates.
    At<void(HOSTCALL*)(uint32_t, float*, float)>(0xB4EC00)(input, axis, delta);
}

// A test's own ProcessInternal hook, put at a call site: proves the call at that address runs.
uint32_t ScriptHookCalls = 0;
uint32_t ScriptHookNode = 0;
void HOSTCALL RecordingScriptHook(uint32_t object, uint32_t frame, void* result) {
    ++ScriptHookCalls;
    // The word at frame + 0x10 is expected to be the Update function of the aimer that ran.
    ScriptHookNode = HostAt<uint32_t>(frame + 0x10);
    // Forwards to ProcessInternal at 0x570400, so the stock call counters still rise.
    At<void(HOSTCALL*)(uint32_t, uint32_t, void*)>(0x570400)(object, frame, result);
}

// Rewrites the rel32 operand of the call instruction at site so it reaches target, counting from
// the next instruction at site + 5; returns the old operand so it can be written back unchanged.
uint32_t Retarget(uint32_t site, uint32_t target) {
    const uint32_t old = HostAt<uint32_t>(site + 1);
    PatchHostWord(site + 1, target - (site + 5));
    return old;
}

double PitchOf(const Vec& c, const Vec& p) {
    const double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    // The elevation of p seen from c: atan2 gives radians, and the constant scales them into the
    // unit CameraViewPitchAt's values are compared in.
    return std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * 10430.378350470453;
}

void RunFrames(int n, const FrameInput& in) {
    for (int i = 0; i < n; ++i) EngineFrame(in);
}

}  // namespace

TEST_CASE("stand-in engine: host functions answer through their table slots with the host's conventions") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    const uint32_t cam = o.chaseCamera[0];

    // Before any patching the slots hold the stock addresses that later cases save and restore.
    CHECK(HostAt<uint32_t>(InputTable + 0x148) == 0xB4EC00);
    const uint32_t chaseSlots[][2] = {{0x130, 0xEE4FB0}, {0x13C, 0xEE5140}, {0x140, 0xEE7560}, {0x144, 0xEE5AF0},
                                      {0x150, 0xEE5E40}, {0x154, 0xEE6060}, {0x158, 0xEE7620}, {0x15C, 0xEE51A0},
                                      {0x160, 0xEE5220}, {0x19C, 0xEE69D0}};
    for (const auto& s : chaseSlots) CHECK(HostAt<uint32_t>(ChaseTable + s[0]) == s[1]);

    float axis = 1.5f;
    SlotOf<void(HOSTCALL*)(uint32_t, float*, float)>(InputTable, 0x148)(o.playerInput, &axis, 0.25f);
    // The stock accumulate adds delta into the axis: 1.5 + 0.25 = 1.75.
    CHECK(axis == 1.75f);

    // Each call's result identifies the stock function: 1234 and -777 come back unchanged, slot
    // 0x140 gives 0, and the curve step with zero stick keeps position 0.375.
    CHECK(SlotOf<float(HOSTCALL*)(uint32_t, float, float, float)>(ChaseTable, 0x13C)(cam, 0.016f, 0.0f, 1234.0f) == 1234.0f);
    CHECK(SlotOf<int32_t(HOSTCALL*)(uint32_t, int32_t, float)>(ChaseTable, 0x154)(cam, -777, 0.016f) == -777);
    CHECK(SlotOf<float(HOSTCALL*)(uint32_t, float)>(ChaseTable, 0x140)(cam, 0.016f) == 0.0f);
    CHECK(SlotOf<float(HOSTCALL*)(uint32_t, float, float, float)>(ChaseTable, 0x158)(cam, 0.0f, 0.375f, 0.016f) == 0.375f);

    Speed speed{7, 7, 7, 7};
    auto obstruction = SlotOf<Speed*(HOSTCALL*)(uint32_t, Speed*, float, float, float, float, float, float, float,
                                                float, float, float, uint32_t, uint32_t, float)>(ChaseTable, 0x19C);
    // The obstruction function returns the pointer it was given after writing zero yaw and pitch.
    CHECK(obstruction(cam, &speed, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0.016f, 3, 0, 250) == &speed);
    CHECK(speed.yaw == 0);
    CHECK(speed.pitch == 0);

    // The curve functions run their signature bytes first; the result comes back through the pointer.
    Vec c{0, 0, 0};
    Vec p{0, 0, 0};
    CHECK(At<Vec*(HOSTCALL*)(uint32_t, Vec*, float)>(0xEE51A0)(cam, &c, 0.25f) == &c);
    CHECK(At<Vec*(HOSTCALL*)(uint32_t, Vec*, float)>(0xEE5220)(cam, &p, 0.25f) == &p);
    CHECK(c.x < 0.0f);
    CHECK(p.z != 0.0f);
    CHECK(PitchOf(c, p) == doctest::Approx(CameraViewPitchAt(0, 0.25f)));
}

TEST_CASE("stand-in engine: the curve of camera placements") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    // Pitch of camera 1 at curve position t, taken from its two placement functions.
    auto pitchAt = [&](float t) {
        Vec c{0, 0, 0}, p{0, 0, 0};
        At<Vec*(HOSTCALL*)(uint32_t, Vec*, float)>(0xEE51A0)(o.chaseCamera[1], &c, t);
        At<Vec*(HOSTCALL*)(uint32_t, Vec*, float)>(0xEE5220)(o.chaseCamera[1], &p, t);
        return PitchOf(c, p);
    };
    std::vector<double> pitch;
    // Takes 65 samples from position 0 to 1 in steps of 1/64.
    auto sample = [&] {
        pitch.clear();
        for (int i = 0; i <= 64; ++i) pitch.push_back(pitchAt(static_cast<float>(i) / 64.0f));
    };

    // The default curve: the view pitch rises with the position; the falling one mirrors it.
    sample();
    for (size_t i = 1; i < pitch.size(); ++i) CHECK(pitch[i] > pitch[i - 1]);
    CHECK(pitch.back() - pitch.front() > 5000.0);   // a usable range of view pitch
    SetCurveShape(1, CurveShape::Falling);
    sample();
    for (size_t i = 1; i < pitch.size(); ++i) CHECK(pitch[i] < pitch[i - 1]);
    CHECK(pitch.front() - pitch.back() > 5000.0);

    SetCurveShape(1, CurveShape::TurningPoint);
    sample();
    size_t lowest = 0;
    for (size_t i = 1; i < pitch.size(); ++i)
        if (pitch[i] < pitch[lowest]) lowest = i;
    // The lowest pitch must lie strictly inside, at an index of 17 to 47 (positions above 0.25 and
    // below 0.75), and the last sample must rise more than 1000 above it.
    CHECK(lowest > 16);
    CHECK(lowest < 48);
    CHECK(pitch.back() > pitch[lowest] + 1000.0);

    SetCurveShape(1, CurveShape::Flat);
    sample();
    // A flat curve keeps every sample within 1 unit of the first.
    for (double v : pitch) CHECK(std::fabs(v - pitch.front()) <= 1.0);
    // Leaves camera 1 on the monotonic shape for the cases after this one.
    SetCurveShape(1, CurveShape::Monotonic);
}

TEST_CASE("stand-in engine: mouse counts become the host's axis events") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    const uint32_t stock = HostAt<uint32_t>(InputTable + 0x148);
    // The recording hook holds the slot for the whole case; the stock word is written back at the
    // end of every doctest pass.
    PatchHostWord(InputTable + 0x148, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&RecordingAxisHook)));

    // mouseReports spreads a frame's counts over that many events per axis. Horizontal deltas map
    // back to counts by round(|d| / 0.25 x 0.8 + 0.2): 0.25 gives 1, 0.5625 gives 2 and 0.875
    // gives 3. Vertical deltas use 0.2 in place of 0.25 and flip the sign.
    const struct {
        int x, y, reports;
        std::vector<float> xDeltas, yDeltas;
    } cases[] = {
        {1, 0, 1, {0.25f}, {}},
        {-2, 1, 1, {-0.5625f}, {-0.2f}},
        {3, -2, 1, {0.875f}, {0.45f}},
        {0, 0, 1, {}, {}},
        {5, -3, 2, {0.875f, 0.5625f}, {0.45f, 0.2f}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.x);
        CAPTURE(c.y);
        Seen.clear();
        FrameInput in;
        in.mouseX = c.x;
        in.mouseY = c.y;
        in.mouseReports = c.reports;
        in.otherScript = false;
        EngineFrame(in);
        // Zero counts give no event, so (0, 0) expects none; the horizontal events come before the
        // vertical ones.
        REQUIRE(Seen.size() == c.xDeltas.size() + c.yDeltas.size());
        size_t at = 0;
        int xCounts = 0, yCounts = 0;
        for (float d : c.xDeltas) {
            const AxisEventSeen& e = Seen[at++];
            CHECK(e.axisOffset == 0x11C);
            CHECK(e.key == o.nameIndexMouseX);
            CHECK(e.number == 0);
            CHECK(e.delta == doctest::Approx(d));
            // Five counts over two reports arrive as 0.875 and 0.5625, which give 3 + 2 = 5.
            xCounts += static_cast<int>(std::lround((std::fabs(e.delta) / 0.25 * 0.8 + 0.2))) * (e.delta > 0 ? 1 : -1);
        }
        for (float d : c.yDeltas) {
            const AxisEventSeen& e = Seen[at++];
            CHECK(e.axisOffset == 0x128);
            CHECK(e.key == o.nameIndexMouseY);
            CHECK(e.delta == doctest::Approx(d));
            // A negative vertical delta counts upward: -0.2 gives +1 for the (-2, 1) case, and the
            // deltas 0.45 and 0.2 give -2 - 1 = -3.
            yCounts += static_cast<int>(std::lround((std::fabs(e.delta) / 0.2 * 0.8 + 0.2))) * (e.delta < 0 ? 1 : -1);
        }
        CHECK(xCounts == c.x);
        CHECK(yCounts == c.y);
    }

    // Because doctest reruns the case for this subcase, the loop above runs again first, with the
    // hook still in the slot.
    SUBCASE("a gamepad stick feeds aTurn under its own key name") {
        Seen.clear();
        FrameInput in;
        in.stickX = 0.5f;
        in.otherScript = false;
        EngineFrame(in);
        REQUIRE(Seen.size() == 1);
        CHECK(Seen[0].axisOffset == 0x11C);
        // The stick uses the same turn axis 0x11C under a key other than MouseX, and its value
        // arrives unchanged.
        CHECK(Seen[0].key != o.nameIndexMouseX);
        CHECK(Seen[0].delta == 0.5f);
        CHECK(ReadEngineState().aTurnSeen == 0.5f);
    }
    PatchHostWord(InputTable + 0x148, stock);
}

TEST_CASE("stand-in engine: without a plug-in the mouse is an emulated stick and automatic moves turn the yaw") {
    RequireStandinImage();
    FrameInput rest;
    rest.otherScript = false;
    // Ninety still frames let motion left over from earlier cases die away, so the yaw then holds.
    RunFrames(90, rest);   // any velocity from earlier cases dies away
    const int32_t start = ReadEngineState().cameraYaw;
    RunFrames(5, rest);
    CHECK(ReadEngineState().cameraYaw == start);

    FrameInput right = rest;
    right.mouseX = 8;
    RunFrames(20, right);
    const EngineState moved = ReadEngineState();
    CHECK(moved.cameraYaw > start + 1000);
    // Eight counts a frame drive the emulated stick to its full value of 1.0.
    CHECK(moved.stickX == 1.0f);
    CHECK(moved.aTurnSeen > 0.0f);
    RunFrames(60, rest);
    // Once input stops the yaw must settle and stay put.
    const int32_t settled = ReadEngineState().cameraYaw;
    RunFrames(5, rest);
    CHECK(ReadEngineState().cameraYaw == settled);

    SUBCASE("the vertical stick moves the curve position, and nothing else does") {
        SetCurvePosition(0, 0.5f);
        FrameInput down = rest;
        down.mouseY = 6;   // positive counts: the position goes up the curve, and the view rises with it
        RunFrames(10, down);
        const EngineState s = ReadEngineState();
        CHECK(s.curvePosition > 0.5f);
        CHECK(s.viewPitch > CameraViewPitchAt(0, 0.5f));
        RunFrames(5, rest);
        CHECK(ReadEngineState().curvePosition == s.curvePosition);
    }

    SUBCASE("each automatic move") {
        // sign is the direction each move must turn the yaw; every move listed expects a rise of
        // more than 100 in ten frames.
        struct Move { const char* name; void (*set)(FrameInput&); int sign; };
        const Move moves[] = {
            {"dutching", [](FrameInput& f) { f.disguiseDutching = true; }, 1},
            {"combat", [](FrameInput& f) { f.combatFraming = true; }, 1},
            {"initial", [](FrameInput& f) { f.initialRotation = true; }, 1},
            {"obstruction", [](FrameInput& f) { f.obstruction = true; }, 1},
        };
        for (const Move& m : moves) {
            CAPTURE(m.name);
            FrameInput in = rest;
            m.set(in);
            const int32_t before = ReadEngineState().cameraYaw;
            RunFrames(10, in);
            CHECK((ReadEngineState().cameraYaw - before) * m.sign > 100);
        }
        FrameInput kismet = rest;
        kismet.kismetYaw = true;
        kismet.kismetYawValue = 4242;
        EngineFrame(kismet);
        // The kismet value sets the yaw outright within one frame instead of adding to it.
        CHECK(ReadEngineState().cameraYaw == 4242);
    }

    SUBCASE("follow-behind swings towards the heading unless chase flag bit 24 holds it off") {
        // Starting from yaw 0, sixty walking frames with heading 8000 must swing the yaw past 1000
        // while bit 24 stays clear.
        SetCameraYaw(0, 0);
        FrameInput walk = rest;
        walk.playerMoving = true;
        walk.playerHeading = 8000;
        RunFrames(60, walk);
        CHECK(ReadEngineState().cameraYaw > 1000);
        CHECK((ReadEngineState().chaseFlags & 0x1000000) == 0);
    }
}

TEST_CASE("stand-in engine: aimer scripts run through both call sites of ProcessInternal") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    const uint32_t sites[] = {0x57A908, 0x576AA8};
    for (uint32_t site : sites) {
        CAPTURE(site);
        // 0xE8 is the x86 near-call opcode; its rel32 operand plus the next instruction's address
        // must land on ProcessInternal at 0x570400.
        REQUIRE(HostAt<uint8_t>(site) == 0xE8);
        CHECK(site + 5 + HostAt<uint32_t>(site + 1) == 0x570400);
    }

    const ScriptPath paths[] = {ScriptPath::CallFunction, ScriptPath::ProcessEvent};
    for (int i = 0; i < 2; ++i) {
        CAPTURE(i);
        // Site i goes to the recording hook for one frame that runs aimer i along path i; the old
        // operand goes back before the checks.
        const uint32_t old = Retarget(sites[i], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&RecordingScriptHook)));
        ScriptHookCalls = 0;
        const StockCalls before = ReadStockCalls();
        FrameInput aim;
        aim.aiming = true;
        aim.aimer = i;
        aim.aimPath = paths[i];
        aim.otherScript = false;
        EngineFrame(aim);
        PatchHostWord(sites[i] + 1, old);
        CHECK(ScriptHookCalls == 1);
        CHECK(ScriptHookNode == o.updateFunction[i]);
        // Since the hook forwards, the stock aimer update and ProcessInternal counters each rise
        // by exactly one.
        CHECK(ReadStockCalls().aimerUpdates == before.aimerUpdates + 1);
        CHECK(ReadStockCalls().processInternal == before.processInternal + 1);
    }

    SUBCASE("the aimer turns by trunc(yaw input x M) and its pitch value stays in its limits") {
        const uint32_t aimer = o.aimer[0];
        FrameInput aim;
        aim.aiming = true;
        aim.otherScript = false;
        aim.dt = 0.02f;
        // Chosen so that 90 x 0.02 x 182.041666 x M equals 2.5 at dt 0.02; trunc turns that into
        // the 2 units checked next.
        HostAt<float>(aimer + 0xDC) = 2.5f / (90.0f * 0.02f * 182.041666f);
        const int32_t yaw = ReadEngineState(0, 0).aimYaw;
        EngineFrame(aim);
        CHECK(ReadEngineState(0, 0).aimYaw == yaw + 2);
        CHECK(ReadEngineState(0, 0).aimYawInput == 0.0f);   // no stick: the input is 0 again
        aim.mouseY = 40;   // towards the user: the pitch value rises
        // Two hundred frames of 40 counts push the pitch value up to its limit stored at
        // aimerLimits + 0x84.
        RunFrames(200, aim);
        CHECK(ReadEngineState(0, 0).aimPitchValue == HostAt<float>(o.aimerLimits[0] + 0x84));
        CHECK(ReadEngineState(0, 0).aimViewPitchDegrees == doctest::Approx(30.0 * 2.0));
    }
}

TEST_CASE("stand-in engine: another plug-in's forwarders keep the game working and can be taken out") {
    RequireStandinImage();
    const uint32_t slot = HostAt<uint32_t>(ChaseTable + 0x13C);
    const uint32_t site = HostAt<uint32_t>(0x576AA8 + 1);
    breakage::ForeignHooks foreign;
    // Only known targets can be hooked: slot 0x13C and call site 0x576AA8 succeed, while 0x138 and
    // 0x576AA0 are refused.
    REQUIRE(PreHookSlot(ChaseTable, 0x13C));
    REQUIRE(PreRedirectCallSite(0x576AA8));
    CHECK_FALSE(PreHookSlot(ChaseTable, 0x138));
    CHECK_FALSE(PreRedirectCallSite(0x576AA0));
    CHECK(HostAt<uint32_t>(ChaseTable + 0x13C) != slot);
    CHECK(HostAt<uint32_t>(0x576AA8 + 1) != site);

    const uint32_t forwarded = ForeignForwarderCalls();
    const StockCalls before = ReadStockCalls();
    FrameInput in;
    in.otherScript = true;   // one ProcessEvent script run
    EngineFrame(in);
    // One frame must pass through the foreign forwarders twice and still reach the stock
    // GetTweakYaw once.
    CHECK(ForeignForwarderCalls() == forwarded + 2);
    CHECK(ReadStockCalls().getTweakYaw == before.getTweakYaw + 1);

    // Remove writes back the slot word and call operand that were there before.
    foreign.Remove();
    CHECK(HostAt<uint32_t>(ChaseTable + 0x13C) == slot);
    CHECK(HostAt<uint32_t>(0x576AA8 + 1) == site);
}
