// The player input's axis-accumulate slot: mouse events leave the emulated stick and become counts.
#pragma once
#include "verify/HostAddresses.h"

// Axis delta of one mouse count, as the engine scales it. Kept in double: the float nearest -0.2 is
// not -0.2, and the recovery must divide by the exact constant to round halves the same way.
constexpr double MouseXDeltaPerCount = 0.25;   // aTurn
constexpr double MouseYDeltaPerCount = -0.2;   // aLookUp

// Whole mouse counts behind an axis delta; k is the axis's delta per count. Halves round away from zero.
double CountsFromDelta(float delta, double k);

void HOST_THISCALL AxisAccumulateHook(void* playerInput, float* axis, float delta);
