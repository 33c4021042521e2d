// The chase camera's getNewCurvePosition slot: the pitch follows the mouse Y counts along the curve.
#pragma once
#include "verify/HostAddresses.h"

constexpr double DefaultLinearDivisor = 30000.0;  // when m_settings +0xA0 is not above 1.0

float HOST_THISCALL CurvePositionHook(void* camera, float stickY, float position, float dt);
