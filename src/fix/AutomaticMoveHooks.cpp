/*
 * Hooks of the chase camera's automatic moves. Each calls the stock function first, so the
 * engine's own work always happens. Then, while the raw camera is on and the move's settings
 * switch is off, the result is replaced by a neutral value: 0 for the three float results, the
 * incoming yaw for the Kismet yaw set, and zeroed first two words for the obstruction rotation
 * speed. The settings are loaded anew on each call.
 */
#include "fix/AutomaticMoveHooks.h"
#include "fix/HookRules.h"

namespace {

// True when the move behind switch is to be suppressed this call; the stock result stands otherwise.
bool Suppressed(bool CameraSettings::*moveSwitch) {
    // With the raw camera off, every hook returns the stock result.
    if (!IsRawCameraEnabled()) return false;
    const CameraSettings* settings = LoadSettings();
    // A null settings pointer keeps the stock result.
    return settings != nullptr && !(settings->*moveSwitch);
}

}  // namespace

float HOST_THISCALL DisguiseDutchingHook(void* camera, float arg) {
    const float stock = StockFunctions.DisguiseDutching(camera, arg);
    return Suppressed(&CameraSettings::ScriptedViews) ? 0.0f : stock;
}

float HOST_THISCALL CombatRotationHook(void* camera, float arg) {
    const float stock = StockFunctions.CombatRotation(camera, arg);
    return Suppressed(&CameraSettings::CombatFraming) ? 0.0f : stock;
}

float HOST_THISCALL InitialRotationHook(void* camera, float arg) {
    const float stock = StockFunctions.InitialRotation(camera, arg);
    return Suppressed(&CameraSettings::ScriptedViews) ? 0.0f : stock;
}

int32_t HOST_THISCALL KismetSetYawHook(void* camera, int32_t yaw, float arg) {
    const int32_t stock = StockFunctions.KismetSetYaw(camera, yaw, arg);
    return Suppressed(&CameraSettings::ScriptedViews) ? yaw : stock;  // the yaw the camera already had
}

uint32_t* HOST_THISCALL ObstructionRotationSpeedHook(void* camera, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                                      uint32_t a5, uint32_t a6, uint32_t a7, uint32_t a8, uint32_t a9,
                                                      uint32_t a10, uint32_t a11, uint32_t a12, uint32_t a13,
                                                      uint32_t a14) {
    uint32_t* speed =
        StockFunctions.ObstructionRotationSpeed(camera, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14);
    // A null result is returned untouched. Otherwise the first two 32-bit words of the buffer the
    // stock function returned are cleared in place.
    if (speed == nullptr || !Suppressed(&CameraSettings::AvoidWalls)) return speed;
    speed[0] = 0;
    speed[1] = 0;
    return speed;
}
