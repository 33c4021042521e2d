#include "fix/ChaseInputHooks.h"
#include "verify/GuardedRead.h"
#include "fix/CurvePositionHook.h"
#include "fix/HookRules.h"
#include "fix/InputFrames.h"

#include <cmath>

namespace {

constexpr uint32_t TraceKindYaw = 2;
constexpr uint32_t TraceKindInput = 4;
constexpr uint32_t InputBoolsTraced = 0x7;
// The player-input fields of a kind-4 record lie between these offsets.
constexpr HostOffset InputFieldsStart = PlayerInputField::InputBools;
constexpr HostOffset InputFieldsEnd = PlayerInputField::RightStickRawY + 4;

bool Recent(double now, double last) { return last >= 0.0 && now - last < RecentMouseSeconds; }

// The camera's own table holds our curve step, so its next curve step hands bit 24 back. Another plug-in
// may write that slot at any time: read it on every call (two reads of the camera's own table).
bool CurveStepIsOurs(const uint8_t* camera) {
    const uint8_t* table = HostFieldValue<const uint8_t*>(camera, 0);
    return table != nullptr && HostFieldValue<const void*>(table, ChaseCameraVtable::GetNewCurvePosition) ==
                                   reinterpret_cast<const void*>(&CurvePositionHook);
}

// Only where the hand-over can complete: our curve step puts the bit back, and the slot lasts until then.
// A hand-over whose curve step is no longer ours ends here, with the engine's bit put back.
void ForceFollowBehindOff(uint8_t* camera, CameraInputSlot& slot) {
    if (IsOneCallSlot(slot)) return;
    uint32_t& flags = HostField<uint32_t>(camera, ChaseCameraField::ChaseFlags);
    if (!CurveStepIsOurs(camera)) {
        CompleteFollowBehind(camera, slot);
        return;
    }
    // A clear bit means that nothing of ours is pending on this camera any more: start afresh.
    if (!slot.SlotBit24Pending || (flags & ChaseFlagBit::ForcedWithoutFollowBehind) == 0) {
        slot.SlotBit24Saved = (flags & ChaseFlagBit::ForcedWithoutFollowBehind) != 0 ? 1 : 0;
        slot.SlotBit24Pending = true;
    }
    flags |= ChaseFlagBit::ForcedWithoutFollowBehind;
}

void TraceYaw(uint8_t* camera, float dt, float stickX, float yawIn, float yawOut, double added, int64_t dX) {
    const float yaw[TraceValueCount] = {
        dt, stickX, HostFieldValue<float>(camera, ChaseCameraField::StickY), yawIn, yawOut,
        static_cast<float>(added), static_cast<float>(dX),
        static_cast<float>(HostFieldValue<int32_t>(camera, ChaseCameraField::TweakPitch))};
    TracePush(TraceKindYaw, HostFieldValue<uint32_t>(camera, ChaseCameraField::ChaseFlags),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(camera)), yaw);
    // One guarded copy of the fields: the engine may have destroyed this player input since its last event.
    uint8_t fields[InputFieldsEnd - InputFieldsStart];
    if (LastPlayerInput == nullptr || !GuardedCopy(fields, LastPlayerInput + InputFieldsStart, sizeof fields)) return;
    const float input[TraceValueCount] = {
        HostFieldValue<float>(fields, PlayerInputField::ATurn - InputFieldsStart),
        HostFieldValue<float>(fields, PlayerInputField::ALookUp - InputFieldsStart),
        HostFieldValue<float>(fields, PlayerInputField::RightStickRawX - InputFieldsStart),
        HostFieldValue<float>(fields, PlayerInputField::RightStickRawY - InputFieldsStart), 0, 0, 0, 0};
    TracePush(TraceKindInput, 0,
              HostFieldValue<uint32_t>(fields, PlayerInputField::InputBools - InputFieldsStart) & InputBoolsTraced, input);
}

}  // namespace

void HOST_THISCALL UpdateInputHook(void* cameraObject, float arg) {
    StockFunctions.UpdateInput(cameraObject, arg);
    const CameraSettings* settings = LoadSettings();
    if (settings == nullptr || !settings->DirectCamera || !IsRawCameraEnabled()) return;
    const double now = NowSeconds();
    const bool recentX = Recent(now, LastTakenXTime);
    const bool recentY = Recent(now, LastTakenYTime);
    if (!recentX && !recentY) return;

    uint8_t* camera = static_cast<uint8_t*>(cameraObject);
    uint32_t flags = HostFieldValue<uint32_t>(camera, ChaseCameraField::ChaseFlags) | ChaseFlagBit::SetForMouse;
    if (settings->WallStop) {
        flags |= ChaseFlagBit::SetWithWallStop;
    } else {
        flags &= ~ChaseFlagBit::ClearedWithoutWallStop;
    }
    HostField<float>(camera, ChaseCameraField::SinceInput) = 0.0f;
    if (recentX) {
        flags |= ChaseFlagBit::SetForMouseX;
        HostField<float>(camera, ChaseCameraField::SinceInputX) = 0.0f;
    }
    if (recentY) {
        flags |= ChaseFlagBit::SetForMouseY;
        HostField<float>(camera, ChaseCameraField::SinceInputY) = 0.0f;
    }
    HostField<uint32_t>(camera, ChaseCameraField::ChaseFlags) = flags;
}

float HOST_THISCALL GetTweakYawHook(void* cameraObject, float dt, float stickX, float yawIn) {
    const float result = StockFunctions.GetTweakYaw(cameraObject, dt, stickX, yawIn);
    uint8_t* camera = static_cast<uint8_t*>(cameraObject);
    const CameraSettings* settings = LoadSettings();
    const double now = NowSeconds();
    LastTweakYawTime = now;
    CameraInputSlot& slot = BeginObjectUpdate(camera, now, dt);
    if (IsRawCameraEnabled() && settings != nullptr && !settings->FollowBehind) ForceFollowBehindOff(camera, slot);

    const int64_t dX = TakenCountSumX - slot.SlotBaseX;
    slot.SlotBaseX = TakenCountSumX;  // consumed whether or not it is applied below

    double added = 0.0;
    float yawOut = result;
    if (dX != 0 && settings != nullptr) {
        const double invert = AxisInvertFactor(AxisX);
        const double units = RotationUnitsPerCount(*settings, AxisX) * static_cast<double>(dX) * invert;
        const double total = units + slot.SlotYawRemainder;
        const double whole = std::trunc(total);
        slot.SlotYawRemainder = total - whole;
        added = whole;
        yawOut = static_cast<float>(whole) + result;
        AddToCounter(FixCounters.YawDegrees, std::fabs(whole) / RotationUnitsPerDegree);
    }
    FixCounters.ChaseFrames.fetch_add(1, std::memory_order_relaxed);
    if (TraceIsActive()) TraceYaw(camera, dt, stickX, yawIn, yawOut, added, dX);
    return yawOut;
}
