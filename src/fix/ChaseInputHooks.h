// The chase camera's updateInput and GetTweakYaw slots: the mouse counts come back into the camera.
#pragma once
#include "verify/HostAddresses.h"

constexpr double RecentMouseSeconds = 0.1;  // updateInput marks the camera's input state this long after a count

void HOST_THISCALL UpdateInputHook(void* camera, float arg);
float HOST_THISCALL GetTweakYawHook(void* camera, float dt, float stickX, float yawIn);
