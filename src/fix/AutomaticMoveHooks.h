// The chase camera's automatic moves, each switchable by its [AutoCamera] key while the raw camera is on.
#pragma once
#include "verify/HostAddresses.h"

float HOST_THISCALL DisguiseDutchingHook(void* camera, float arg);
float HOST_THISCALL CombatRotationHook(void* camera, float arg);
float HOST_THISCALL InitialRotationHook(void* camera, float arg);
int32_t HOST_THISCALL KismetSetYawHook(void* camera, int32_t yaw, float arg);
uint32_t* HOST_THISCALL ObstructionRotationSpeedHook(void* camera, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                                      uint32_t a5, uint32_t a6, uint32_t a7, uint32_t a8, uint32_t a9,
                                                      uint32_t a10, uint32_t a11, uint32_t a12, uint32_t a13,
                                                      uint32_t a14);
