// The chase camera's getNewCurvePosition slot: the pitch follows the mouse Y counts along the curve.
#pragma once
#include "fix/FixState.h"
#include "verify/HostAddresses.h"

constexpr double DefaultLinearDivisor = 30000.0;  // when m_settings +0xA0 is not above 1.0

float HOST_THISCALL CurvePositionHook(void* camera, float stickY, float position, float dt);

// Puts chase-flag bit 24 back as it was before GetTweakYaw forced it, raw camera on or off, and ends the
// camera's hand-over.
void CompleteFollowBehind(uint8_t* camera, CameraInputSlot& slot);
