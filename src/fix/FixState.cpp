#include "fix/FixState.h"
#include "verify/GuardedRead.h"
#include "verify/HostObject.h"

#include <windows.h>
#include <new>
#include <type_traits>

std::atomic<unsigned char> RawCameraEnabled{1};
std::atomic<const CameraSettings*> CurrentSettings{nullptr};

StockFunctionTable StockFunctions{};
int64_t FixTimerFrequency = 0;

uint8_t* LastPlayerInput = nullptr;
int64_t TakenCountSumX = 0;
int64_t TakenCountSumY = 0;
double LastTweakYawTime = -1.0;
double LastAimTime = -1.0;
double LastTakenXTime = -1.0;
double LastTakenYTime = -1.0;
uint32_t InputFrame = 1;
bool FrameMergedIdleFrames = false;
int64_t FrameStartSumX = 0;
int64_t FrameStartSumY = 0;

namespace {
constexpr CameraInputSlot FreeSlot{nullptr, -1.0, 0, 0, 0.0, 0.0};
}

CameraInputSlot CameraSlots[CameraSlotCount] = {
    FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot,
    FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot,
    FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot,
    FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot, FreeSlot,
};
static_assert(sizeof CameraSlots / sizeof CameraSlots[0] == 32, "one initialiser per slot");

CameraInputSlot OneCallSlot = FreeSlot;

FixCounterSet FixCounters;

void SetRawCameraEnabled(bool on) { RawCameraEnabled.store(on ? 1 : 0, std::memory_order_relaxed); }

CameraSettings* NewSettingsSnapshot(const CameraSettings& settings) {
    // The process heap, not operator new: the library's new reports failure by throwing, even its
    // nothrow form is built on a throw and a catch, and no exception may start in the plug-in.
    void* block = HeapAlloc(GetProcessHeap(), 0, sizeof(CameraSettings));
    if (block == nullptr) return nullptr;
    return new (block) CameraSettings(settings);
}

static_assert(std::is_trivially_destructible<CameraSettings>::value, "snapshots are freed without a destructor");

void FreeSettingsSnapshot(CameraSettings* snapshot) {
    if (snapshot != nullptr) HeapFree(GetProcessHeap(), 0, snapshot);  // a plain record: nothing to destroy
}

void PublishSettings(const CameraSettings& settings) {
    // Snapshots are never freed: a hook may still hold the previous pointer.
    CurrentSettings.store(NewSettingsSnapshot(settings), std::memory_order_release);
}

void StoreStockFunctions() {
    StockFunctions.AxisAccumulate = HostPointer<AxisAccumulateFn>(StockFunctionAddress::AxisAccumulate);
    StockFunctions.UpdateInput = HostPointer<UpdateInputFn>(StockFunctionAddress::UpdateInput);
    StockFunctions.GetTweakYaw = HostPointer<GetTweakYawFn>(StockFunctionAddress::GetTweakYaw);
    StockFunctions.GetNewCurvePosition = HostPointer<GetNewCurvePositionFn>(StockFunctionAddress::GetNewCurvePosition);
    StockFunctions.DisguiseDutching = HostPointer<YawDeltaFn>(StockFunctionAddress::DisguiseDutching);
    StockFunctions.CombatRotation = HostPointer<YawDeltaFn>(StockFunctionAddress::CombatRotation);
    StockFunctions.InitialRotation = HostPointer<YawDeltaFn>(StockFunctionAddress::InitialRotation);
    StockFunctions.KismetSetYaw = HostPointer<KismetSetYawFn>(StockFunctionAddress::KismetSetYaw);
    StockFunctions.ObstructionRotationSpeed =
        HostPointer<ObstructionRotationSpeedFn>(StockFunctionAddress::ObstructionRotationSpeed);
}

double NowSeconds() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(FixTimerFrequency);
}

namespace {

// Taking this slot over would lose its camera's saved bit 24 while that camera is still being updated.
// Written as "not idle" so that a NaN difference keeps the hand-over.
bool HoldsHandOver(const CameraInputSlot& slot, double now) {
    return slot.SlotBit24Pending && !(now - slot.SlotLastSeen > CameraSlotIdleSeconds);
}

// Starts the slot's share from the sums before the current frame's events.
void RebaseToFrameStart(CameraInputSlot& slot) {
    slot.SlotBaseX = FrameStartSumX;
    slot.SlotBaseY = FrameStartSumY;
    slot.SlotYawRemainder = 0.0;
}

// Frames merge while nothing updates in them, so a gap of more than one frame means that another
// object ran in a frame this one missed: those counts were that object's.
bool MissedAnotherObjectsFrame(const CameraInputSlot& slot) { return slot.SlotFrame + 1 < InputFrame; }

// The owner's last update was in an earlier frame and more than 0.25 s ago. An owner that ran in the frame
// just before this one is never idle, however long that frame took, unless frames without any update
// merged into this one (the game went on without cameras: a menu, a cutscene).
bool IdleBetweenFrames(const CameraInputSlot& slot, double now) {
    if (slot.SlotFrame + 1 == InputFrame && !FrameMergedIdleFrames) return false;
    return now - slot.SlotLastSeen > CameraSlotIdleSeconds;
}

// The slot may go to another object: its owner did not run in this frame and holds no hand-over.
bool MayTakeOver(const CameraInputSlot& slot, double now) {
    return (slot.SlotCamera == nullptr || slot.SlotFrame != InputFrame) && !HoldsHandOver(slot, now);
}

}  // namespace

CameraInputSlot& FindCameraSlot(const void* camera, double now) {
    int candidate = -1;
    for (int i = 0; i < CameraSlotCount; ++i) {
        CameraInputSlot& slot = CameraSlots[i];
        if (slot.SlotCamera == camera) {
            if (slot.SlotFrame != InputFrame && (IdleBetweenFrames(slot, now) || MissedAnotherObjectsFrame(slot)))
                RebaseToFrameStart(slot);
            slot.SlotLastSeen = now;
            slot.SlotFrame = InputFrame;
            return slot;
        }
        if (!MayTakeOver(slot, now)) continue;
        if (candidate < 0 || slot.SlotLastSeen < CameraSlots[candidate].SlotLastSeen) candidate = i;
    }
    if (candidate < 0) {
        OneCallSlot = CameraInputSlot{camera, now, TakenCountSumX, TakenCountSumY, 0.0, 0.0};
        return OneCallSlot;
    }
    CameraInputSlot& slot = CameraSlots[candidate];
    slot = CameraInputSlot{camera, now, FrameStartSumX, FrameStartSumY, 0.0, 0.0};
    slot.SlotFrame = InputFrame;
    return slot;
}

bool IsOneCallSlot(const CameraInputSlot& slot) { return &slot == &OneCallSlot; }

double AxisInvertFactor(int axis) {
    uint32_t bools = 0;
    if (!ReadGuardedField(LastPlayerInput, PlayerInputField::InputBools, bools)) return 1.0;
    const uint32_t bit = axis == AxisX ? PlayerInputField::InvertXBit : PlayerInputField::InvertYBit;
    return (bools & bit) != 0 ? -1.0 : 1.0;
}

double GameSliderFactor(const CameraSettings& settings) {
    const void* owner = nullptr;
    float value = 0.0f;
    if (!settings.UseGameSlider || !ReadGuardedField(LastPlayerInput, PlayerInputField::Outer, owner) ||
        !ReadGuardedField(owner, PlayerInputField::OuterMouseSlider, value))
        return 1.0;
    return value > 0.01f && value < 20.0f ? value : 1.0;  // a NaN fails both
}

double RotationUnitsPerCount(const CameraSettings& settings, int axis) {
    const double slider = GameSliderFactor(settings);
    FixCounters.SliderFactor.store(slider, std::memory_order_relaxed);
    const double sensitivity = axis == AxisX ? settings.X : settings.Y;
    return ((settings.Global * RotationUnitsPerBaseCount) * sensitivity) * slider;
}

void ResetDiagSnapshot(DiagSnapshot& snapshot) {
    snapshot = DiagSnapshot{};
    snapshot.SliderFactor = 1.0;
    snapshot.AimZoom = 1.0;
}

void TakeDiagSnapshot(DiagSnapshot& snapshot) {
    snapshot.CountsTakenX = FixCounters.CountsTakenX.load(std::memory_order_relaxed);
    snapshot.CountsTakenY = FixCounters.CountsTakenY.load(std::memory_order_relaxed);
    snapshot.MouseEventsLeftNative = FixCounters.MouseEventsLeftNative.load(std::memory_order_relaxed);
    snapshot.ChaseFrames = FixCounters.ChaseFrames.load(std::memory_order_relaxed);
    snapshot.YawDegrees = FixCounters.YawDegrees.load(std::memory_order_relaxed);
    snapshot.SliderFactor = FixCounters.SliderFactor.load(std::memory_order_relaxed);
    snapshot.AimFrames = FixCounters.AimFrames.load(std::memory_order_relaxed);
    snapshot.AimYawDegrees = FixCounters.AimYawDegrees.load(std::memory_order_relaxed);
    snapshot.CurveOrientation = FixCounters.CurveOrientation.load(std::memory_order_relaxed);
    snapshot.AimZoom = FixCounters.AimZoom.load(std::memory_order_relaxed);
    snapshot.CurveFallbacks = FixCounters.CurveFallbacks.load(std::memory_order_relaxed);
}
