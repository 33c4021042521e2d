// State the monitor shares with the camera hooks, and the small rules more than one hook uses.
//
// Two threads meet here and never wait for each other: the monitor decides (settings, on/off) and reads
// the counters; the game thread runs the hooks. No lock: every item has one writing thread, a published
// settings snapshot never changes, and whatever the other thread reads is written and read whole.
// Items marked "game thread only" are plain variables: the host calls all hooks from its one game thread.
#pragma once
#include "config/CameraSettings.h"
#include "verify/HostAddresses.h"

#include <atomic>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Monitor -> hooks.

extern std::atomic<unsigned char> RawCameraEnabled;         // 1 at load; writer ToggleFix key (relaxed); readers every hook (relaxed)
extern std::atomic<const CameraSettings*> CurrentSettings;  // null at load; writers PublishSettings (release), InstallFix (exchange); readers hooks (acquire); never freed

// The one query of the on/off switch, for the monitor and every hook alike.
// Inline: every hook asks this on the game thread, once per call.
inline bool IsRawCameraEnabled() { return RawCameraEnabled.load(std::memory_order_relaxed) != 0; }
void SetRawCameraEnabled(bool on);

// Publishes a copy of settings as the new snapshot (release order); the old one stays readable for ever.
// When the copy cannot be allocated the snapshot becomes null and every hook behaves as the stock game.
void PublishSettings(const CameraSettings& settings);
// A new snapshot record holding a copy of settings, from the process heap: null when it cannot be had
// (never an exception). FreeSettingsSnapshot returns one that was never published.
CameraSettings* NewSettingsSnapshot(const CameraSettings& settings);
void FreeSettingsSnapshot(CameraSettings* snapshot);

// ---------------------------------------------------------------------------------------------
// The host functions the hooks forward to. Stored by InstallFix before its first patch, never changed after.

struct StockFunctionTable {
    AxisAccumulateFn AxisAccumulate;                      // player-input slot +0x148
    UpdateInputFn UpdateInput;                            // chase-camera slot +0x130
    GetTweakYawFn GetTweakYaw;                            // chase-camera slot +0x13C
    GetNewCurvePositionFn GetNewCurvePosition;            // chase-camera slot +0x158
    YawDeltaFn DisguiseDutching;                          // chase-camera slot +0x140
    YawDeltaFn CombatRotation;                            // chase-camera slot +0x144
    YawDeltaFn InitialRotation;                           // chase-camera slot +0x150
    KismetSetYawFn KismetSetYaw;                          // chase-camera slot +0x154
    ObstructionRotationSpeedFn ObstructionRotationSpeed;  // chase-camera slot +0x19C
};
extern StockFunctionTable StockFunctions;  // writer InstallFix (before any patch); readers hooks

// Fills StockFunctions with the reference build's addresses.
void StoreStockFunctions();

// ---------------------------------------------------------------------------------------------
// The hooks' clock.

extern int64_t FixTimerFrequency;  // performance-counter ticks per second; 0 until InstallFix; read-only afterwards

// Seconds from the performance counter, as a double. Every time stamp below is in this unit.
double NowSeconds();

// ---------------------------------------------------------------------------------------------
// Hooks -> hooks, game thread only.

extern uint8_t* LastPlayerInput;   // player-input object last passed to the axis hook, or null; the engine may
                                   // have destroyed it since: read it only through the guarded read
extern int64_t TakenCountSumX;     // signed running sum of the mouse X counts taken out of the engine; never reset
extern int64_t TakenCountSumY;     // the same for Y
extern double LastTweakYawTime;    // NowSeconds of the last GetTweakYaw call; -1.0: never
extern double LastAimTime;         // NowSeconds of the last aim computation; -1.0: never
extern double LastTakenXTime;      // NowSeconds of the last non-zero X count taken; -1.0: never
extern double LastTakenYTime;      // NowSeconds of the last non-zero Y count taken; -1.0: never

// Frames as the host runs them: every frame hands its input events to the axis hook before any chase
// camera or aimer update of that frame, so the first axis event after an update begins a new frame.
// Frames with events but no update merge into one; a frame without events is seen when an update comes
// half a frame after the previous one (InputFrames.h).
extern uint32_t InputFrame;        // serial of the current frame, from 1; 0 in a slot: never updated
extern bool FrameMergedIdleFrames; // the current frame took in events of later frames that had no update
extern int64_t FrameStartSumX;     // TakenCountSumX before the current frame's events
extern int64_t FrameStartSumY;     // the same for Y

// One chase camera's or aimer's share of the count sums.
struct CameraInputSlot {
    const void* SlotCamera;   // owning host object; null: never used
    double SlotLastSeen;      // NowSeconds of the latest FindCameraSlot for this camera; -1.0 when free
    int64_t SlotBaseX;        // TakenCountSumX already consumed by this camera
    int64_t SlotBaseY;        // TakenCountSumY already consumed by this camera
    double SlotYawRemainder;  // fraction of a rotation unit carried to the next frame
    double SlotFieldOfView;   // the aiming hook's remembered field of view
    // GetTweakYaw forces chase-flag bit 24 on while FollowBehind is off; this camera's next getNewCurvePosition
    // puts back what the engine had. Saved once per hand-over, so a second GetTweakYaw before the curve step
    // never saves the forced bit, and per camera, so another camera's calls in between change nothing here.
    // A hand-over whose forced bit is found clear again (the engine, or a new object at the same address,
    // wrote the flags since) starts afresh: the bit saved for a camera that is gone never reaches another.
    bool SlotBit24Pending = false;
    uint8_t SlotBit24Saved = 0;  // bit 24 before it was forced: 0 or 1
    uint32_t SlotFrame = 0;      // InputFrame of the owner's latest update; 0: none
};

// Room for every camera and aimer one frame can update (the host's chase cameras and its two aimer
// classes) with slots to spare, so that no object that runs in a frame ever has to give its slot away.
constexpr int CameraSlotCount = 32;
constexpr double CameraSlotIdleSeconds = 0.25;  // a camera idle for longer starts again from the frame's sums
extern CameraInputSlot CameraSlots[CameraSlotCount];  // game thread only

// The object's slot for the current frame. Counts go to the objects that run in the frame they were taken
// in, once: a new slot, a slot whose owner missed a frame in which another object ran, and one idle for
// more than 0.25 s start from the sums before the current frame's events, so the owner gets this frame's
// counts and none another object already had. A new object takes the least recently seen slot among those
// whose owner did not run in this frame and holds no pending hand-over (a camera between GetTweakYaw and
// its curve step, seen within 0.25 s: the slot holds the only copy of that camera's own bit 24). When no
// slot may be taken, the caller gets the one-call slot.
CameraInputSlot& FindCameraSlot(const void* camera, double now);

// The slot handed out when no table slot may be taken: it starts from the current sums on every call and
// keeps nothing for the next one, so its camera applies no counts in that call and no hand-over begins in it.
bool IsOneCallSlot(const CameraInputSlot& slot);

constexpr double LiveSeconds = 0.05;  // a chase camera or aimer that ran this recently is taking counts

// Axis 0 = X (yaw), 1 = Y (pitch).
constexpr int AxisX = 0;
constexpr int AxisY = 1;

// -1.0 when the game's invert option for the axis is set on the last player input seen, else 1.0.
double AxisInvertFactor(int axis);

// 0.169 degrees per count in rotation units: 0.169 x 65536 / 360.
constexpr double RotationUnitsPerBaseCount = 30.765511111111113;
constexpr double RotationUnitsPerDegree = 182.04444444444445;  // 65536 / 360

// The game's own mouse slider, from the Outer of the last player input: 1.0 when it is off, gone or not sane.
double GameSliderFactor(const CameraSettings& settings);

// Host rotation units per mouse count for the axis, with the game's slider when enabled and sane.
double RotationUnitsPerCount(const CameraSettings& settings, int axis);

// ---------------------------------------------------------------------------------------------
// Hooks -> monitor: the counters of the diagnostics line. One writer each (the game thread); the monitor
// loads each field whole. 64-bit integers change by lock-prefixed adds and doubles are single aligned
// 64-bit stores, so a reader on this 32-bit target never sees half of an update.

struct FixCounterSet {
    std::atomic<int64_t> CountsTakenX{0};           // |X counts| taken; atomic add
    std::atomic<int64_t> CountsTakenY{0};           // |Y counts| taken; atomic add
    std::atomic<int64_t> MouseEventsLeftNative{0};  // mouse events passed to the stock path; atomic add
    std::atomic<uint32_t> ChaseFrames{0};           // GetTweakYaw calls; atomic increment
    std::atomic<double> YawDegrees{0.0};            // |yaw| added to the chase camera; load, add, store
    std::atomic<double> SliderFactor{1.0};          // game slider factor used last; store
    std::atomic<uint32_t> AimFrames{0};             // aim frames; atomic increment
    std::atomic<double> AimYawDegrees{0.0};         // |yaw| added to the aimer; load, add, store
    std::atomic<double> CurveOrientation{0.0};      // +1/-1 found by the last curve search; store
    std::atomic<double> AimZoom{1.0};               // zoom factor applied last by the aiming hook; store
    std::atomic<uint32_t> CurveFallbacks{0};        // curve searches without an answer; atomic increment
};
extern FixCounterSet FixCounters;

// Adds to a double counter that only the game thread writes: no read-modify-write race to guard against.
inline void AddToCounter(std::atomic<double>& counter, double amount) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// The counters of the diagnostics line, one whole-value copy each. Owned by the monitor thread.
struct DiagSnapshot {
    int64_t CountsTakenX;
    int64_t CountsTakenY;
    int64_t MouseEventsLeftNative;
    uint32_t ChaseFrames;
    double YawDegrees;
    double SliderFactor;
    uint32_t AimFrames;
    double AimYawDegrees;
    double CurveOrientation;
    double AimZoom;
    uint32_t CurveFallbacks;
};

// Every field 0, SliderFactor and AimZoom 1.0 (the counters' values at load).
void ResetDiagSnapshot(DiagSnapshot& snapshot);
// Copies the eleven counters, each with one whole-value load.
void TakeDiagSnapshot(DiagSnapshot& snapshot);
