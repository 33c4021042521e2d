// The script executor's two calls of ProcessInternal: the aimer's "Update" gets the mouse counts.
#pragma once
#include "config/CameraSettings.h"
#include "verify/HostAddresses.h"

#include <cstdint>

// Takes the place of UObject::ProcessInternal at both call sites: runs it unchanged, then, only for
// "Update" of an aimer class that no takedown called, applies the mouse counts to the aimer. Written in
// assembly so that every other script function pays one load of the "Update" index, one load of the
// frame's Node and one compare, and returns with the registers the engine left (EAX included).
extern "C" void HOST_THISCALL ProcessInternalHook(void* object, void* frame, void* result)
    __asm__("_OrvaneProcessInternalHook");

// The slow path of the hook, for a Node whose name index equals the "Update" index: the class and
// takedown checks, then ApplyMouseToAimer. Game thread only.
extern "C" void __cdecl AimUpdateHasRun(void* object, void* frame) __asm__("_OrvaneAimUpdateHasRun");

// Variant flags of the two aimer classes, as the trace's a tag shows them.
constexpr uint32_t AimVariantZB = 0;
constexpr uint32_t AimVariantDLC1 = 2;

// Writes the counts taken since this aimer's last frame into its yaw input and pitch value.
void ApplyMouseToAimer(void* aimer, void* frame, uint32_t flags);

// Degrees of aim per mouse count for the axis (0 = X, 1 = Y).
double AimDegreesPerCount(const CameraSettings& settings, int axis);
