/*
 * Runs the engine's curve-position function with the switched-off automatic moves hidden, then
 * moves the result by the mouse Y counts this camera has not yet used. BeginObjectUpdate hands
 * over the camera's slot, and CompleteFollowBehind runs before the stock call so that the engine
 * sees bit 24 as it was before GetTweakYaw forced it. MouseStep solves the curve for the exact
 * pitch change when RawPitch is set, falls back to a linear rule otherwise, and clamps the result
 * to 0..1. When tracing is on, each call pushes one record of its inputs and outputs.
 */
#include "fix/CurvePositionHook.h"
#include "fix/CurveSolve.h"
#include "fix/HookRules.h"
#include "fix/InputFrames.h"

#include <cmath>

namespace {

constexpr uint32_t TraceKindCurve = 3;

uint8_t* CameraSettingsObject(uint8_t* camera) { return HostFieldValue<uint8_t*>(camera, ChaseCameraField::Settings); }

// Runs the engine's own function with the switched-off automatic moves hidden from it.
float StockWithMovesHidden(uint8_t* camera, const CameraSettings* settings, float stickY, float position, float dt) {
    uint8_t* m = CameraSettingsObject(camera);
    const bool raw = IsRawCameraEnabled();
    // hideTilt also needs m because it writes through the settings object; hideScripted writes
    // only on the camera itself.
    const bool hideTilt = raw && settings != nullptr && !settings->TiltWhileMoving && m != nullptr;
    const bool hideScripted = raw && settings != nullptr && !settings->ScriptedViews;

    uint32_t keptTilt = 0;
    if (hideTilt) {
        uint32_t& flags = HostField<uint32_t>(m, ChaseCameraSettingsField::Flags);
        keptTilt = flags & ChaseCameraSettingsField::TiltWhileMovingBits;
        flags &= ~ChaseCameraSettingsField::TiltWhileMovingBits;
    }
    uint32_t keptScripted = 0;
    if (hideScripted) {
        uint32_t& flags = HostField<uint32_t>(camera, ChaseCameraField::ChaseFlags);
        keptScripted = flags & ChaseFlagBit::HiddenWithoutScriptedViews;
        flags &= ~ChaseFlagBit::HiddenWithoutScriptedViews;
    }

    const float out = StockFunctions.GetNewCurvePosition(camera, stickY, position, dt);

    if (hideTilt) {
        uint32_t& flags = HostField<uint32_t>(m, ChaseCameraSettingsField::Flags);
        // Clearing before OR-ing puts the tilt bits back exactly as they were, dropping any the
        // stock call set while they were hidden.
        flags = (flags & ~ChaseCameraSettingsField::TiltWhileMovingBits) | keptTilt;
    }
    // This only ORs the kept bits back, so scripted bits the stock call set while hidden stay set.
    if (hideScripted && keptScripted != 0) HostField<uint32_t>(camera, ChaseCameraField::ChaseFlags) |= keptScripted;
    return out;
}

// The position after the mouse step; out itself when the step does not apply.
double MouseStep(uint8_t* camera, const CameraSettings* settings, float out, int64_t dY, uint8_t* m, double speed) {
    if (dY == 0 || settings == nullptr || m == nullptr || !(speed > 0.0)) return out;
    const float divisorField = HostFieldValue<float>(m, ChaseCameraSettingsField::LinearDivisor);
    // Linear example: delta 300 units, divisor 30000, speed 1.0 gives 300 / 30000 * 1.0 = 0.01
    // added to out.
    const double divisor = divisorField > 1.0f ? divisorField : DefaultLinearDivisor;
    const double delta = RotationUnitsPerCount(*settings, AxisY) * static_cast<double>(dY) * AxisInvertFactor(AxisY);
    double result = -1.0;
    if (settings->RawPitch) {
        // A negative result means a flat curve or a NaN pitch; it counts as a fallback and the
        // linear rule runs instead.
        result = SolveCurvePosition(camera, out, delta);
        if (result < 0.0) FixCounters.CurveFallbacks.fetch_add(1, std::memory_order_relaxed);
    }
    if (result < 0.0) result = delta / divisor * speed + out;
    // Only a NaN from the host (its position or its settings) gets here unclamped; the camera keeps the
    // position the engine chose rather than a NaN.
    if (std::isnan(result)) return out;
    // Example: out 0.995 plus 0.01 gives 1.005, which is clamped to 1.0.
    return result < 0.0 ? 0.0 : (result > 1.0 ? 1.0 : result);
}

}  // namespace

void CompleteFollowBehind(uint8_t* camera, CameraInputSlot& slot) {
    if (!slot.SlotBit24Pending) return;
    // Bit 24 is cleared only when it was clear before forcing; a saved 1 means the forced bit
    // already matches.
    if (slot.SlotBit24Saved == 0)
        HostField<uint32_t>(camera, ChaseCameraField::ChaseFlags) &= ~ChaseFlagBit::ForcedWithoutFollowBehind;
    slot.SlotBit24Pending = false;
}

float HOST_THISCALL CurvePositionHook(void* cameraObject, float stickY, float position, float dt) {
    uint8_t* camera = static_cast<uint8_t*>(cameraObject);
    CameraInputSlot& slot = BeginObjectUpdate(camera, NowSeconds(), dt);
    CompleteFollowBehind(camera, slot);
    const CameraSettings* settings = LoadSettings();  // one snapshot for the whole call
    float out = StockWithMovesHidden(camera, settings, stickY, position, dt);

    // dY counts only the Y sum added since this slot's base, so no count is applied twice.
    const int64_t dY = TakenCountSumY - slot.SlotBaseY;
    slot.SlotBaseY = TakenCountSumY;  // used up whether or not the step below applies them

    uint8_t* m = CameraSettingsObject(camera);
    // A null settings object gives speed 0, and MouseStep then returns out unchanged. The sign of
    // the speed field is ignored.
    const float signedSpeed = m != nullptr ? HostFieldValue<float>(m, ChaseCameraSettingsField::CurveSpeedInternal) : 0.0f;
    const double speed = std::fabs(signedSpeed);
    const double result = MouseStep(camera, settings, out, dY, m, speed);
    if (dY != 0) EndObjectUpdate(NowSeconds());  // a curve search may take a while
    const double added = result - out;
    out = static_cast<float>(result);

    if (TraceIsActive()) {
        const float values[TraceValueCount] = {stickY, position, dt, out, signedSpeed, static_cast<float>(added),
                                               static_cast<float>(dY),
                                               HostFieldValue<float>(camera, ChaseCameraField::SinceInputY)};
        TracePush(TraceKindCurve, HostFieldValue<uint32_t>(camera, ChaseCameraField::ChaseFlags),
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(camera)), values);
    }
    return out;
}
