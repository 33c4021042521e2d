// One frame of the engine: the mouse and gamepad axis events of the player input, the chase camera's
// update through its virtual table, or the aimer's script, and the state a test reads afterwards.
// Every host function is reached through the table slot or call site the game uses, read anew each
// time, so whatever sits there now takes part.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CallChecks.h"
#include "EngineInternal.h"
#include "FrameProbe.h"
#include "HostLayout.h"

namespace standin {

namespace {

using AxisFn = void(HOSTCALL*)(uint32_t, float*, float);
using FloatArgFn = void(HOSTCALL*)(uint32_t, float);
using TweakYawFn = float(HOSTCALL*)(uint32_t, float, float, float);
using YawDeltaFn = float(HOSTCALL*)(uint32_t, float);
using KismetFn = int32_t(HOSTCALL*)(uint32_t, int32_t, float);
using CurvePositionFn = float(HOSTCALL*)(uint32_t, float, float, float);
using CurveFn = Vec3*(HOSTCALL*)(uint32_t, Vec3*, float);
using ObstructionFn = RotationSpeed*(HOSTCALL*)(uint32_t, RotationSpeed*, float, float, float, float, float, float,
                                                 float, float, float, float, uint32_t, uint32_t, float);

// With k = 0.25, a report of 3 counts gives 0.25 × (3.75 − 0.25) = 0.875 and a single count gives
// 0.25; MouseEvents applies the sign afterwards.
constexpr float MouseXPerCount = 0.25f;     // axis delta of one count: k x (1.25 |c| - 0.25)
// Negative, so +4 counts give −0.2 × 4.75 = −0.95 on look-up.
constexpr float MouseYPerCount = -0.2f;
constexpr float FollowBehindDelay = 0.5f;   // seconds without X input before the camera swings behind
constexpr float FollowBehindRate = 3000.0f; // rotation units per second
// Equals 65536 / 2π, so a full turn is 65536 units, matching the 16-bit wrap of the follow-behind
// step.
constexpr double UnitsPerRadian = 10430.378350470453;

// Indexed by CameraIndex's result, written by CurveRound and the setters, and read by
// ReadEngineState.
double ViewPitch[2 + MaxExtraChaseCameras] = {};   // per chase camera index, as last placed

// Indices outside 0 .. 1 + extraCameraCount fall back to camera 0; with one extra camera, 3
// becomes 0.
int CameraIndex(int camera) { return camera >= 0 && camera < 2 + Engine.extraCameraCount ? camera : 0; }

// The function the object's table holds at offset, called through the convention-checking thunk.
template <class F>
CheckedSlotCall<F> Slot(uint32_t object, uint32_t offset) {
    const uint32_t target = At<uint32_t>(Field<uint32_t>(object, ObjVtable) + offset);
    // Any object other than the player input gets the chase camera label.
    const char* site = object == Engine.objects.playerInput ? "player input slot" : "chase camera slot";
    return CheckedSlotCall<F>{target, site, offset};
}

// The key name (index and number) is written before the accumulate slot runs, so the slot can see
// which key produced the delta; the slot gets a pointer to the axis sum.
void AxisEvent(uint32_t input, int32_t keyIndex, int32_t keyNumber, uint32_t axisOffset, float delta) {
    Field<int32_t>(input, InputLastAxisKeyName) = keyIndex;
    Field<int32_t>(input, InputLastAxisKeyName + 4) = keyNumber;
    Slot<AxisFn>(input, SlotAxisAccumulate)(input, &Field<float>(input, axisOffset), delta);
}

struct KeyName {
    int32_t index, number;
};

// A name in the image is an index with its number 4 bytes after it.
KeyName ImageName(uint32_t address) { return KeyName{At<int32_t>(address), At<int32_t>(address + 4)}; }

// The counts of one axis as the engine reports them: one event per report, each under the key name.
void MouseEvents(uint32_t input, int counts, int reports, KeyName name, uint32_t axisOffset, float k) {
    if (counts == 0) return;
    const int magnitude = std::abs(counts);
    // Reports are clamped to 1..16 and then to the count magnitude, so each report carries at
    // least one count.
    if (reports < 1) reports = 1;
    if (reports > 16) reports = 16;
    if (reports > magnitude) reports = magnitude;
    const int sign = counts > 0 ? 1 : -1;
    for (int i = 0; i < reports; ++i) {
        // The first magnitude % reports reports take one extra count. Example: −7 counts in 3
        // reports split 3, 2, 2, giving −0.875, −0.5625 and −0.5625 with k = 0.25.
        const int part = magnitude / reports + (i < magnitude % reports ? 1 : 0);
        const float delta = k * (1.25f * static_cast<float>(part) - 0.25f) * static_cast<float>(sign);
        AxisEvent(input, name.index, name.number, axisOffset, delta);
    }
}

// Deltas exactly as given, under the mouse keys' names: fractions, halves and zeros as a real mouse
// driver's reports turn out after the engine's own scaling.
void RawDeltaEvents(uint32_t input, const FrameExtras& extras) {
    // Key names are read from the image on each call, so they carry the number that
    // BuildEngineData wrote after publishing.
    for (int i = 0; i < extras.deltaXCount; ++i)
        AxisEvent(input, At<int32_t>(MouseXNameAddress), At<int32_t>(MouseXNameAddress + 4), InputTurn, extras.deltasX[i]);
    for (int i = 0; i < extras.deltaYCount; ++i)
        AxisEvent(input, At<int32_t>(MouseYNameAddress), At<int32_t>(MouseYNameAddress + 4), InputLookUp,
                  extras.deltasY[i]);
}

// The game's input script after the axis events: the mouse slider scales both axes, the invert
// options negate them. The fix takes its counts before this, so it applies both itself.
void InputScript(uint32_t input) {
    // Example: slider 0.5, turn 0.875 and bit 0x4 give −0.4375.
    const float slider = Field<float>(Engine.objects.playerController, ControllerSlider);
    const uint32_t bools = Field<uint32_t>(input, InputBools);
    float& turn = Field<float>(input, InputTurn);
    float& lookUp = Field<float>(input, InputLookUp);
    turn *= slider;
    lookUp *= slider;
    if (bools & 0x4) turn = -turn;
    if (bools & 0x2) lookUp = -lookUp;
}

void InputEvents(const FrameInput& in) {
    const uint32_t input = Engine.objects.playerInput;
    KeyName keyX = ImageName(MouseXNameAddress);
    KeyName keyY = ImageName(MouseYNameAddress);
    // Swapped sends X counts to look-up and Y counts to turn; OtherNumber gives the events a key
    // number one above the image constants.
    const bool swapped = in.mouseKeys == MouseKeys::Swapped;
    if (in.mouseKeys == MouseKeys::OtherNumber) {
        ++keyX.number;
        ++keyY.number;
    }
    MouseEvents(input, in.mouseX, in.mouseReports, keyX, swapped ? InputLookUp : InputTurn, MouseXPerCount);
    MouseEvents(input, in.mouseY, in.mouseReports, keyY, swapped ? InputTurn : InputLookUp, MouseYPerCount);
    Field<float>(input, InputRightStickX) = in.stickX;
    Field<float>(input, InputRightStickY) = in.stickY;
    uint32_t& bools = Field<uint32_t>(input, InputBools);
    // Stick input sets bit 0x1; only mouse input with an idle stick clears it; with neither, it
    // stays as it was.
    if (in.stickX != 0.0f || in.stickY != 0.0f) bools |= 0x1;
    else if (in.mouseX || in.mouseY) bools &= ~0x1u;
    // Stick events use number 0 and add into the same turn and look-up sums as the mouse.
    if (in.stickX != 0.0f) AxisEvent(input, Engine.nameIndexStickRight, 0, InputTurn, in.stickX);
    if (in.stickY != 0.0f) AxisEvent(input, Engine.nameIndexStickUp, 0, InputLookUp, in.stickY);
    if (in.extras) RawDeltaEvents(input, *in.extras);
    // The probe keeps the sums before InputScript scales them.
    Probe.aTurnEvents = Field<float>(input, InputTurn);
    Probe.aLookUpEvents = Field<float>(input, InputLookUp);
    if (in.extras && in.extras->inputScript) InputScript(input);
}

double PitchBetween(const Vec3& camera, const Vec3& poi) {
    const double dx = static_cast<double>(poi.x - camera.x);
    const double dy = static_cast<double>(poi.y - camera.y);
    const double dz = static_cast<double>(poi.z - camera.z);
    // Elevation angle converted to yaw units: a point 100 above at 100 horizontal distance gives
    // π/4, which is 8192.
    return std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * UnitsPerRadian;
}

double PlaceCamera(uint32_t camera, float position) {
    // The curve functions' own first bytes read m_settings: without one the engine places nothing.
    if (!Field<uint32_t>(camera, CamSettings)) return DirectViewPitch(0, position);
    // Zeroed because the curve slots fill them through the pointers.
    Vec3 c{0.0f, 0.0f, 0.0f};
    Vec3 p{0.0f, 0.0f, 0.0f};
    Slot<CurveFn>(camera, SlotCurveCameraOffset)(camera, &c, position);
    Slot<CurveFn>(camera, SlotCurvePoiOffset)(camera, &p, position);
    return PitchBetween(c, p);
}

// The sum is formed in double and rounded under the current rounding mode, by default to nearest
// with ties to even, so 100 + 0.5 gives 100.
int32_t AddDelta(int32_t yaw, float delta) {
    return static_cast<int32_t>(std::lrint(static_cast<double>(delta) + static_cast<double>(yaw)));
}

// The yaw round: everything of the camera's update up to its curve step.
void YawRound(int index, const FrameInput& in) {
    const uint32_t camera = ChaseCameraObject(index);
    const uint32_t settings = Field<uint32_t>(camera, CamSettings);
    const float dt = in.dt;
    uint32_t& flags = Field<uint32_t>(camera, CamChaseFlags);
    const bool keep = in.extras && in.extras->keepFlags;  // preset bits stay until a hook changes them
    // Without keepFlags the scripted-view bit is cleared and then set from the input; with it,
    // preset bits stay and the input can only add the bit. TiltBits on the settings follow the
    // same rule from playerMoving.
    flags = (flags & (keep ? ~0u : ~ChaseScriptedView)) | (in.scriptedView ? ChaseScriptedView : 0u);
    if (settings) {
        uint32_t& settingsFlags = Field<uint32_t>(settings, SetFlags);
        settingsFlags = (settingsFlags & (keep ? ~0u : ~TiltBits)) | (in.playerMoving ? TiltBits : 0u);
    }
    Probe.cameraUpdated = true;
    int32_t& yaw = Field<int32_t>(camera, CamYaw);

    // Each step reads the yaw that the previous one left: input update, tweak, follow-behind,
    // dutching, combat, initial rotation, kismet, obstruction.
    Slot<FloatArgFn>(camera, SlotUpdateInput)(camera, dt);
    const float tweaked =
        Slot<TweakYawFn>(camera, SlotGetTweakYaw)(camera, dt, Field<float>(camera, CamStickX), static_cast<float>(yaw));
    Probe.tweakYawOut = tweaked;
    yaw = static_cast<int32_t>(std::lrint(tweaked));

    // Follow-behind needs its flag off, a moving player and more than 0.5 s without X input.
    if (!(flags & ChaseFollowBehindOff) && in.playerMoving && Field<float>(camera, CamSinceInputX) > FollowBehindDelay) {
        // The difference wraps to signed 16 bits, so the turn takes the short way: heading 65000
        // against yaw 100 gives −636.
        const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(in.playerHeading - yaw));
        // Truncated toward zero: dt 0.016 gives 48 units, and the step is clamped to ±48.
        const int32_t step = static_cast<int32_t>(FollowBehindRate * dt);
        yaw += diff > step ? step : (diff < -step ? -step : diff);
    }

    Probe.dutching = Slot<YawDeltaFn>(camera, SlotDisguiseDutching)(camera, dt);
    yaw = AddDelta(yaw, Probe.dutching);
    Probe.combat = Slot<YawDeltaFn>(camera, SlotCombatRotation)(camera, dt);
    yaw = AddDelta(yaw, Probe.combat);
    Probe.initialRotation = Slot<YawDeltaFn>(camera, SlotInitialRotation)(camera, dt);
    yaw = AddDelta(yaw, Probe.initialRotation);
    Probe.kismetYawIn = yaw;
    // The kismet slot takes and returns the integer yaw and may replace it.
    yaw = Slot<KismetFn>(camera, SlotKismetSetYaw)(camera, yaw, dt);
    Probe.kismetYawOut = yaw;

    RotationSpeed speed{};
    const RotationSpeed* result = Slot<ObstructionFn>(camera, SlotObstructionSpeed)(
        camera, &speed, -300.0f, 35.0f, 120.0f, 20.0f, 0.0f, 60.0f, 12.0f, 12.0f, 12.0f, dt, 0x3u, 0u, 250.0f);
    // A null result adds nothing; otherwise each rate times dt, rounded, goes into the yaw and the
    // tweak pitch.
    if (result) {
        Probe.obstructionYawRate = result->yawRate;
        Probe.obstructionPitchRate = result->pitchRate;
        yaw += static_cast<int32_t>(std::lrint(result->yawRate * dt));
        Field<int32_t>(camera, CamTweakPitch) += static_cast<int32_t>(std::lrint(result->pitchRate * dt));
    }

}

// The curve round: the curve step and the placement.
void CurveRound(int index, const FrameInput& in) {
    const uint32_t camera = ChaseCameraObject(index);
    float& position = Field<float>(camera, CamCurvePosition);
    BeginCurveStep(index, position);
    // The new position is written back to the camera before it is placed, so the next frame starts
    // from it.
    position = Slot<CurvePositionFn>(camera, SlotGetNewCurvePosition)(camera, Field<float>(camera, CamStickY), position,
                                                                      in.dt);
    EndCurveStep(position);
    ViewPitch[index] = PlaceCamera(camera, position);
}

void ChaseCameraUpdate(int index, const FrameInput& in) {
    YawRound(index, in);
    CurveRound(index, in);
}

// Cleared by EngineFrame each frame; NoteCall appends to it.
char CallOrder[MaxRoundCameras * 2 * 4 + 8];  // FrameCallOrder's text; game thread

// Appends "kind" or "kind+index", with a space before each item except the first; an item that
// would not fit with its terminator is dropped. After "y0 y1", adding 'a' gives "y0 y1 a".
void NoteCall(char kind, int index) {
    char item[8];
    const size_t used = std::strlen(CallOrder);
    const int n = index < 0 ? std::snprintf(item, sizeof item, "%s%c", used ? " " : "", kind)
                            : std::snprintf(item, sizeof item, "%s%c%d", used ? " " : "", kind, index);
    if (n > 0 && used + static_cast<size_t>(n) < sizeof CallOrder) std::memcpy(CallOrder + used, item, static_cast<size_t>(n) + 1);
}

// Every camera's yaw round, the aimer of an aim frame, then every camera's curve round but the destroyed one's.
void CameraRoundsFrame(const CameraRounds& rounds, const FrameInput& in) {
    // The log shows the raw camera numbers, while CameraIndex clamps the index actually used.
    // Example: cameras {0, 1}, destroyed 1, aiming gives "y0 y1 a c0 x1".
    for (int i = 0; i < rounds.count; ++i) {
        NoteCall('y', rounds.cameras[i]);
        YawRound(CameraIndex(rounds.cameras[i]), in);
    }
    if (in.aiming) {
        NoteCall('a', -1);
        AimingFrame(in);
    }
    for (int i = 0; i < rounds.count; ++i) {
        if (rounds.cameras[i] == rounds.destroyed) {
            NoteCall('x', rounds.cameras[i]);
            continue;
        }
        NoteCall('c', rounds.cameras[i]);
        CurveRound(CameraIndex(rounds.cameras[i]), in);
    }
}

}  // namespace

void EngineFrame(const FrameInput& in) {
    // Does nothing until the image is built; Engine.frame points at the input only for the frame's
    // duration.
    if (!ImageBuilt()) return;
    Engine.frame = &in;
    // The probe starts empty each frame, so its values describe this frame only.
    Probe = FrameProbe{};
    InputEvents(in);
    CallOrder[0] = '\0';
    if (in.rounds) {
        CameraRoundsFrame(*in.rounds, in);
    } else {
        // Without rounds, an aim frame runs the aimer first and skips the chase camera unless
        // chaseWhileAiming is set.
        if (in.aiming) AimingFrame(in);
        if ((!in.aiming || in.chaseWhileAiming) && in.chaseCamera) ChaseCameraUpdate(CameraIndex(in.camera), in);
    }
    if (in.otherScript) {
        // Runs one script function through each of the two script paths: the first chase camera's
        // other Update, then the controller's Tick.
        RunScriptFunction(ScriptPath::CallFunction, Engine.objects.chaseCamera[0], Engine.otherUpdateFunction, in.dt, 0);
        RunScriptFunction(ScriptPath::ProcessEvent, Engine.objects.playerController, Engine.tickFunction, in.dt, 0);
    }
    const uint32_t input = Engine.objects.playerInput;
    // An out-of-range camera falls back to camera 0 here too.
    const uint32_t camera0 = ChaseCameraObject(in.camera);
    const uint32_t settings0 = Field<uint32_t>(camera0, CamSettings);
    Probe.settingsFlags = settings0 ? Field<uint32_t>(settings0, SetFlags) : 0;
    Probe.chaseFlags = Field<uint32_t>(camera0, CamChaseFlags);
    Probe.sinceInput = Field<float>(camera0, CamSinceInput);
    Probe.sinceX = Field<float>(camera0, CamSinceInputX);
    Probe.sinceY = Field<float>(camera0, CamSinceInputY);
    Probe.stockRows = StockRowsLeft();
    // The sums are saved and then zeroed, so the next frame's events accumulate from zero.
    Engine.aTurnSeen = Field<float>(input, InputTurn);
    Engine.aLookUpSeen = Field<float>(input, InputLookUp);
    Field<float>(input, InputTurn) = 0.0f;
    Field<float>(input, InputLookUp) = 0.0f;
    ++Engine.frames;
    Engine.frame = nullptr;
}

FrameProbe Probe{};

const char* FrameCallOrder() { return CallOrder; }

// Counts the entries still holding the host's own targets: 1 input slot, 8 chase slots and 2 call
// sites, so 11 means none were replaced.
int StockRowsLeft() {
    static const uint32_t chase[] = {SlotUpdateInput, SlotGetTweakYaw, SlotGetNewCurvePosition, SlotDisguiseDutching,
                                     SlotCombatRotation, SlotInitialRotation, SlotKismetSetYaw, SlotObstructionSpeed};
    static const uint32_t chaseStock[] = {UpdateInputAddress, GetTweakYawAddress, GetNewCurvePositionAddress,
                                          DisguiseDutchingAddress, CombatRotationAddress, InitialRotationAddress,
                                          KismetSetYawAddress, ObstructionSpeedAddress};
    int stock = At<uint32_t>(PlayerInputVtable + SlotAxisAccumulate) == AxisAccumulateAddress ? 1 : 0;
    for (int i = 0; i < 8; ++i) stock += At<uint32_t>(ChaseCameraVtable + chase[i]) == chaseStock[i] ? 1 : 0;
    for (uint32_t site : {CallFunctionCallSite, ProcessEventCallSite})
        stock += RelativeTarget(site) == ProcessInternalAddress ? 1 : 0;
    return stock;
}

// Camera 1 selects the second camera and any other value the first; bits are only ORed in, never
// cleared.
void PresetCameraFlags(int camera, uint32_t chaseFlags, uint32_t settingsFlags) {
    if (!ImageBuilt()) return;
    const uint32_t object = Engine.objects.chaseCamera[camera == 1 ? 1 : 0];
    Field<uint32_t>(object, CamChaseFlags) |= chaseFlags;
    const uint32_t settings = Field<uint32_t>(object, CamSettings);
    if (settings) Field<uint32_t>(settings, SetFlags) |= settingsFlags;
}

// Places the camera at the position without storing the position or the pitch.
double CameraViewPitchAt(int camera, float position) {
    if (!ImageBuilt()) return 0.0;
    return PlaceCamera(ChaseCameraObject(camera), position);
}

uint32_t ChaseCameraObject(int index) {
    if (index == 1) return Engine.objects.chaseCamera[1];
    if (index >= 2 && index < 2 + Engine.extraCameraCount) return Engine.extraCameras[index - 2];
    return Engine.objects.chaseCamera[0];
}

// The camera is clamped as in a frame; aimer 1 selects the second aimer, any other value the
// first. The view pitch is the pitch value times the inner pitch scale (10 × 2.0 = 20), or 0
// without parameters or inner object.
EngineState ReadEngineState(int camera, int aimer) {
    EngineState s{};
    if (!ImageBuilt()) return s;
    const int c = CameraIndex(camera);
    const uint32_t cam = ChaseCameraObject(c);
    const uint32_t aim = Engine.objects.aimer[aimer == 1 ? 1 : 0];
    s.frames = Engine.frames;
    s.cameraYaw = Field<int32_t>(cam, CamYaw);
    s.curvePosition = Field<float>(cam, CamCurvePosition);
    s.viewPitch = ViewPitch[c];
    s.stickX = Field<float>(cam, CamStickX);
    s.stickY = Field<float>(cam, CamStickY);
    s.chaseFlags = Field<uint32_t>(cam, CamChaseFlags);
    s.aTurnSeen = Engine.aTurnSeen;
    s.aLookUpSeen = Engine.aLookUpSeen;
    s.aimYawInput = Field<float>(aim, AimYawInput);
    s.aimPitchValue = Field<float>(aim, AimPitchValue);
    s.aimYaw = Field<int32_t>(aim, AimYaw);
    const uint32_t params = Field<uint32_t>(aim, AimParams);
    const uint32_t inner = params ? Field<uint32_t>(params, ParamsInner) : 0;
    s.aimViewPitchDegrees = static_cast<double>(s.aimPitchValue) * (inner ? Field<float>(inner, InnerPitchScale) : 0.0f);
    return s;
}

void SetSensitivitySlider(float value) {
    if (ImageBuilt()) Field<float>(Engine.objects.playerController, ControllerSlider) = value;
}

void SetInputBools(uint32_t bools) {
    if (ImageBuilt()) Field<uint32_t>(Engine.objects.playerInput, InputBools) = bools;
}

// Reaches only cameras 0 and 1; the pitch is recomputed at once, so ReadEngineState shows the new
// shape before the next frame.
void SetCurveShape(int camera, CurveShape shape) {
    if (!ImageBuilt()) return;
    const int c = camera == 1 ? 1 : 0;
    Field<int32_t>(Engine.objects.chaseSettings[c], SetShape) = static_cast<int32_t>(shape);
    ViewPitch[c] = CameraViewPitchAt(c, Field<float>(Engine.objects.chaseCamera[c], CamCurvePosition));
}

void SetCurvePosition(int camera, float position) {
    if (!ImageBuilt()) return;
    const int c = camera == 1 ? 1 : 0;
    Field<float>(Engine.objects.chaseCamera[c], CamCurvePosition) = position;
    ViewPitch[c] = CameraViewPitchAt(c, position);
}

// Only the yaw changes; the stored view pitch stays as it was.
void SetCameraYaw(int camera, int32_t yaw) {
    if (ImageBuilt()) Field<int32_t>(Engine.objects.chaseCamera[camera == 1 ? 1 : 0], CamYaw) = yaw;
}

void SetAimerView(int aimer, bool zoomed, float fov, float remoteFov) {
    if (!ImageBuilt()) return;
    const int a = aimer == 1 ? 1 : 0;
    const uint32_t object = Engine.objects.aimer[a];
    const uint32_t view = Engine.objects.aimerView[a];
    const uint32_t remote = Engine.objects.aimerRemoteView[a];
    uint8_t& bits = Field<uint8_t>(object, AimZoomed);
    // Zoom is bit 0 of the byte; the other bits are kept.
    bits = static_cast<uint8_t>(zoomed ? (bits | 1) : (bits & ~1));
    Field<float>(view, ViewFov) = fov;
    // A positive remote FOV attaches the remote view to both view fields; otherwise both are
    // cleared and its FOV is set to 0.
    const bool attached = remoteFov > 0.0f;
    Field<float>(remote, ViewFov) = attached ? remoteFov : 0.0f;
    Field<uint32_t>(view, ViewRemoteA) = attached ? remote : 0;
    Field<uint32_t>(view, ViewRemoteB) = attached ? remote : 0;
}

}  // namespace standin
