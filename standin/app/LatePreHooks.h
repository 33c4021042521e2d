// "Another plug-in" that hooks a slot or call site after our plug-in has checked the build but before
// it installs: the stand-in watches each loaded plug-in's import of QueryPerformanceFrequency, whose
// first call after the load is the installer's first step, and applies the pre-hooks right then.
// With a stated time instead (--prehook-late-frame), the game thread applies them right before that
// frame, whatever the plug-in calls: the scenario then does not depend on the plug-in's inner call order.
#pragma once
#include <windows.h>

#include "scenarios/CameraOptions.h"

// timed: the pre-hooks are applied by ApplyLatePreHooksNow at a stated time, not at a call of the plug-in.
void ConfigureLatePreHooks(const CameraFixOptions& options, bool timed);
// Applies the configured late pre-hooks once (later calls do nothing).
void ApplyLatePreHooksNow();
// Redirects the module's QueryPerformanceFrequency import when late pre-hooks are configured.
void ArmLatePreHooks(HMODULE module);
