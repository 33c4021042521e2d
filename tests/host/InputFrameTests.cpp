// Who takes the mouse and who applies it, frame by frame, with the stand-in's engine in this program and
// a game clock that moves within a frame: long frames, uneven frames, switches between the chase camera
// and the aimer, many cameras in one frame, and the FollowBehind hand-over of cameras that come and go.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FrameProbe.h"
#include "HookHarness.h"
#include "fix/AimNames.h"
#include "fix/AimingHook.h"
#include "fix/ChaseInputHooks.h"
#include "fix/CurvePositionHook.h"
#include "fix/InputFrames.h"

namespace {

constexpr uint32_t Bit24 = 0x1000000;

void FindAllAimNames() {
    char text[256];
    for (int pass = 0; pass < 100 && AimNameIndices[AimNameDLC1Aimer].load() < 0; ++pass) FindAimNames(text, sizeof text);
    REQUIRE(AimNameIndices[AimNameUpdate].load() >= 0);
    REQUIRE(AimNameIndices[AimNameZBAimer].load() >= 0);
}

enum class Runs { Chase, Aimer, Both };

// One frame's turn as each object applied it, in rotation units.
struct Turn {
    double chase = 0.0;
    double aim = 0.0;
};

// Plays frames on the game clock and adds up what each object applied.
struct Player {
    GameClock& clock;
    double chaseUnits = 0.0, aimUnits = 0.0;

    Turn Frame(double dt, int mouseX, int mouseY, Runs runs) {
        standin::FrameInput in = QuietFrame();
        in.mouseX = mouseX;
        in.mouseY = mouseY;
        in.aiming = runs != Runs::Chase;
        in.chaseCamera = runs != Runs::Aimer;
        in.chaseWhileAiming = runs == Runs::Both;
        const double aimBefore = FixCounters.AimYawDegrees.load();
        clock.Frame(dt, in);
        Turn turn;
        if (in.chaseCamera) turn.chase = standin::Probe.tweakYawOut - standin::Probe.tweakYawStock;
        turn.aim = (FixCounters.AimYawDegrees.load() - aimBefore) * RotationUnitsPerDegree;
        chaseUnits += turn.chase;
        aimUnits += turn.aim;
        return turn;
    }
};

double ChaseUnitsPerCount() { return RotationUnitsPerCount(*CurrentSettings.load(), AxisX); }
double AimUnitsPerCount() {
    return AimDegreesPerCount(*CurrentSettings.load(), AxisX) * FixCounters.AimZoom.load() * RotationUnitsPerDegree;
}

// Whole counts from applied units: every count is worth more than 20 units and the carried fraction is
// under one, so the rounding is exact.
long long CountsOf(double units, double unitsPerCount) { return std::llround(units / unitsPerCount); }

}  // namespace

TEST_CASE("frames: a stall of 0.04 to 2 s at 60, 30 and 15 fps turns by exactly the counts sent, chase camera and aimer") {
    InstalledFix fix;
    FindAllAimNames();
    GameClock clock;
    Player play{clock};
    const double stalls[] = {0.04, 0.1, 0.5, 2.0};
    const int rates[] = {60, 30, 15};
    std::string table = "object fps stall mouse | stall frame, next five (units)\n";
    for (Runs object : {Runs::Chase, Runs::Aimer}) {
        for (int fps : rates) {
            for (double stall : stalls) {
                for (bool mouseStops : {false, true}) {
                    const double dt = 1.0 / fps;
                    char name[96];
                    std::snprintf(name, sizeof name, "%s %d fps, %.2f s stall, mouse %s", object == Runs::Chase ? "chase" : "aimer",
                                  fps, stall, mouseStops ? "stops at it" : "moves through it");
                    CAPTURE(std::string(name));
                    for (int frame = 0; frame < 4; ++frame) play.Frame(dt, 0, 0, object);  // the object runs at this rate
                    const double upc = object == Runs::Chase ? ChaseUnitsPerCount() : AimUnitsPerCount();
                    const int64_t native = FixCounters.MouseEventsLeftNative.load();
                    const int64_t sumY = TakenCountSumY;
                    play.chaseUnits = play.aimUnits = 0.0;
                    long long sent = 0, sentY = 0;
                    std::string row = name;
                    row += " |";
                    for (int frame = 0; frame < 12; ++frame) {
                        CAPTURE(frame);
                        const bool stallFrame = frame == 4;
                        const bool moving = mouseStops ? frame <= 4 : true;
                        const int x = moving ? 3 : 0, y = moving ? -2 : 0;
                        sent += x;
                        sentY += y;
                        const Turn turn = play.Frame(stallFrame ? stall : dt, x, y, object);
                        const double units = object == Runs::Chase ? turn.chase : turn.aim;
                        if (frame >= 4 && frame < 10) row += " " + std::to_string(std::lround(units));
                        // The aiming script's frame time of half a second or more leaves the aimer alone for that
                        // frame: its counts reach the aim in the frame after it.
                        const bool heldByAimer = object == Runs::Aimer && stall >= 0.5 && frame == 5;
                        if (!moving && !heldByAimer) CHECK(units == 0.0);  // no frame at rest turns
                        if (!moving && heldByAimer) CHECK(CountsOf(units, upc) == 3);
                    }
                    table += row + "\n";
                    const double units = object == Runs::Chase ? play.chaseUnits : play.aimUnits;
                    CHECK(CountsOf(units, upc) == sent);
                    CHECK(TakenCountSumY - sumY == sentY);
                    CHECK(FixCounters.MouseEventsLeftNative.load() == native);  // nothing left to the stock stick
                    play.Frame(0.5, 0, 0, Runs::Chase);                       // a pause between cases
                }
            }
        }
    }
    MESSAGE(table);
    CHECK(standin::ConventionFaultCount() == 0);
}

TEST_CASE("frames: uneven frames (jitter up to 0.9) at 20 to 60 fps keep every count on the raw camera") {
    InstalledFix fix;
    GameClock clock;
    Player play{clock};
    unsigned seed = 12345;
    auto unit = [&seed] {  // -1 .. 1
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 32767.5 - 1.0;
    };
    for (int fps : {20, 30, 60}) {
        for (double jitter : {0.5, 0.9}) {
            CAPTURE(fps);
            CAPTURE(jitter);
            for (int frame = 0; frame < 3; ++frame) play.Frame(1.0 / fps, 0, 0, Runs::Chase);
            const int64_t native = FixCounters.MouseEventsLeftNative.load();
            play.chaseUnits = 0.0;
            long long sent = 0;
            for (int frame = 0; frame < 200; ++frame) {
                const int x = frame % 7 == 6 ? 0 : 2 + frame % 3;
                sent += x;
                const Turn turn = play.Frame((1.0 + jitter * unit()) / fps, x, 1, Runs::Chase);
                if (x == 0) CHECK(turn.chase == 0.0);
            }
            CHECK(CountsOf(play.chaseUnits, ChaseUnitsPerCount()) == sent);
            CHECK(FixCounters.MouseEventsLeftNative.load() == native);
            play.Frame(0.5, 0, 0, Runs::Chase);
        }
    }
}

TEST_CASE("switches: flicks in the frames that start and end an aim of 1, 2, 15 and 60 frames reach exactly one object each") {
    InstalledFix fix;
    FindAllAimNames();
    GameClock clock;
    Player play{clock};
    constexpr double Dt = 1.0 / 60.0;
    struct Case {
        int aimFrames;
        bool flickAtLastAimFrame;  // else at the first chase frame after the aim
        bool restAfter;            // no mouse motion outside the flicks
    };
    std::vector<Case> cases;
    for (int frames : {1, 2, 15, 60}) {
        for (bool last : {false, true}) {
            for (bool rest : {false, true}) cases.push_back(Case{frames, last, rest});
        }
    }
    for (const Case& c : cases) {
        CAPTURE(c.aimFrames);
        CAPTURE(c.flickAtLastAimFrame);
        CAPTURE(c.restAfter);
        for (int frame = 0; frame < 4; ++frame) play.Frame(Dt, 0, 0, Runs::Chase);
        const double chaseUpc = ChaseUnitsPerCount();
        play.chaseUnits = play.aimUnits = 0.0;
        long long toChase = 0, toAim = 0;
        const int aimStart = 5, aimEnd = aimStart + c.aimFrames;  // aiming in aimStart .. aimEnd - 1
        for (int frame = 0; frame < aimEnd + 6; ++frame) {
            const bool aiming = frame >= aimStart && frame < aimEnd;
            const bool flick = frame == aimStart || frame == (c.flickAtLastAimFrame ? aimEnd - 1 : aimEnd);
            const int x = flick ? 50 : (c.restAfter ? 0 : 2);
            (aiming ? toAim : toChase) += x;
            play.Frame(Dt, x, flick ? 20 : 0, aiming ? Runs::Aimer : Runs::Chase);
        }
        CHECK(CountsOf(play.chaseUnits, chaseUpc) == toChase);
        CHECK(CountsOf(play.aimUnits, AimUnitsPerCount()) == toAim);
        play.Frame(0.5, 0, 0, Runs::Chase);
    }
    SUBCASE("the chase camera updating right after the aimer in the same frames gets every frame's counts too") {
        for (int frame = 0; frame < 4; ++frame) play.Frame(Dt, 0, 0, Runs::Chase);
        play.chaseUnits = play.aimUnits = 0.0;
        long long sent = 0;
        for (int frame = 0; frame < 10; ++frame) {
            sent += 5;
            play.Frame(Dt, 5, 0, Runs::Both);
        }
        CHECK(CountsOf(play.chaseUnits, ChaseUnitsPerCount()) == sent);
        CHECK(CountsOf(play.aimUnits, AimUnitsPerCount()) == sent);
    }
}

namespace {

// Chase cameras beyond the image's two: copies of camera 0 (table, settings, curve).
constexpr uint32_t ChaseCameraBytes = 0x200;
constexpr int MostCameras = 16;
alignas(16) uint8_t CameraCopies[MostCameras][ChaseCameraBytes];

void* CameraCopy(int index) {
    std::memcpy(CameraCopies[index], ChaseCamera(0), ChaseCameraBytes);
    ChaseFlags(CameraCopies[index]) &= ~Bit24;
    return CameraCopies[index];
}

// The aimer's update as the aiming hook makes it: its slot, and the counts since its own baseline.
int64_t AimerUpdate(void* aimer, double now) {
    CameraInputSlot& slot = BeginObjectUpdate(aimer, now, 1.0f / 60.0f);
    const int64_t dX = TakenCountSumX - slot.SlotBaseX;
    slot.SlotBaseX = TakenCountSumX;
    return dX;
}

}  // namespace

TEST_CASE("slots: 1 to 16 cameras with an aimer, in either order, each get the counts of every frame they ran") {
    InstalledFix fix;
    GameClock clock;
    void* aimer = reinterpret_cast<void*>(static_cast<uintptr_t>(standin::GetHostObjects().aimer[0]));
    for (bool rounds : {true, false}) {  // every GetTweakYaw then every curve step; or camera by camera
        for (int cameras : {1, 2, 8, 9, 12, 16}) {
            CAPTURE(rounds);
            CAPTURE(cameras);
            void* camera[MostCameras];
            for (int i = 0; i < cameras; ++i) camera[i] = CameraCopy(i);
            const double upc = ChaseUnitsPerCount();
            std::vector<double> units(cameras, 0.0);
            long long sent = 0, aimed = 0;
            for (int frame = 0; frame < 12; ++frame) {
                standin::FrameInput events = QuietFrame();
                events.chaseCamera = false;  // the engine's own update stays out: the cameras below run
                events.mouseX = 3 + frame % 4;
                clock.Frame(1.0 / 60.0, events);
                if (frame > 0) sent += events.mouseX;  // frame 0: the cameras are seen for the first time
                for (int i = 0; i < cameras; ++i) {
                    const float added = GetTweakYawHook(camera[i], 1.0f / 60.0f, 0.0f, 0.0f);
                    if (frame > 0) units[i] += added;
                    if (!rounds) CurvePositionHook(camera[i], 0.0f, 0.5f, 1.0f / 60.0f);
                    if (i == cameras / 2 && frame > 0) aimed += AimerUpdate(aimer, NowSeconds());
                    if (i == cameras / 2 && frame == 0) AimerUpdate(aimer, NowSeconds());
                }
                if (rounds) {
                    for (int i = 0; i < cameras; ++i) CurvePositionHook(camera[i], 0.0f, 0.5f, 1.0f / 60.0f);
                }
            }
            for (int i = 0; i < cameras; ++i) {
                CAPTURE(i);
                CHECK(CountsOf(units[i], upc) == sent);
            }
            CHECK(aimed == sent);
            clock.Advance(0.5);
        }
    }
}

TEST_CASE("FollowBehind off: a camera destroyed mid hand-over leaves nothing to one built later at its address") {
    InstalledFix fix;
    GameClock clock;
    CameraSettings off;
    off.FollowBehind = false;
    PublishSettings(off);
    for (double later : {0.1, 2.0, 60.0}) {
        for (bool oldBit : {false, true}) {
            CAPTURE(later);
            CAPTURE(oldBit);
            void* camera = CameraCopy(0);
            if (oldBit) ChaseFlags(camera) |= Bit24;  // the engine's own bit on the old camera
            clock.Advance(1.0 / 60.0);
            GetTweakYawHook(camera, 1.0f / 60.0f, 0.0f, 0.0f);  // destroyed before its curve step
            clock.Advance(later);
            CameraCopy(0);  // a new camera at the same address, bit 24 clear
            for (int frame = 0; frame < 5; ++frame) {
                clock.Advance(1.0 / 60.0);
                GetTweakYawHook(camera, 1.0f / 60.0f, 0.0f, 0.0f);
                CHECK((ChaseFlags(camera) & Bit24) != 0);  // forced while the hand-over lasts
                CurvePositionHook(camera, 0.0f, 0.5f, 1.0f / 60.0f);
                CHECK((ChaseFlags(camera) & Bit24) == 0);  // the new camera's own bit, not the old one's
            }
            PublishSettings(CameraSettings{});  // FollowBehind on again: still its own bit
            clock.Advance(1.0 / 60.0);
            GetTweakYawHook(camera, 1.0f / 60.0f, 0.0f, 0.0f);
            CurvePositionHook(camera, 0.0f, 0.5f, 1.0f / 60.0f);
            CHECK((ChaseFlags(camera) & Bit24) == 0);
            PublishSettings(off);
            clock.Advance(0.5);
        }
    }
}

TEST_CASE("FollowBehind off: once another plug-in puts its own curve step in the slot, bit 24 is the engine's again") {
    InstalledFix fix;
    CameraSettings off;
    off.FollowBehind = false;
    PublishSettings(off);
    for (bool engineBit : {false, true}) {
        CAPTURE(engineBit);
        ChaseFlagsOf(0) = (ChaseFlagsOf(0) & ~Bit24) | (engineBit ? Bit24 : 0u);
        standin::EngineFrame(QuietFrame());
        GetTweakYawHook(ChaseCamera(0), 1.0f / 60.0f, 0.0f, 0.0f);  // a hand-over is pending when the slot changes
        PutBack(Rows[2]);  // another plug-in's own curve step in +0x158, which never calls ours
        int forced = 0;
        for (int frame = 0; frame < 40; ++frame) {
            standin::EngineFrame(QuietFrame());
            const uint32_t seen = standin::LastCurveStep().chaseFlagsSeen & Bit24;
            if (seen != (engineBit ? Bit24 : 0u)) ++forced;
        }
        CHECK(forced == 0);
        CHECK((ChaseFlagsOf(0) & Bit24) == (engineBit ? Bit24 : 0u));
        standin::PatchHostWord(Rows[2].address, reinterpret_cast<uint32_t>(&CurvePositionHook));
    }
    CHECK(standin::ConventionFaultCount() == 0);
}
