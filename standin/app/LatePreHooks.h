// "Another plug-in" that hooks a slot or call site after our plug-in has checked the build but before
// it installs: the stand-in watches each loaded plug-in's import of QueryPerformanceFrequency, whose
// first call after the load is the installer's first step, and applies the pre-hooks right then.
#pragma once
#include <windows.h>

#include "CameraOptions.h"

void ConfigureLatePreHooks(const CameraFixOptions& options);
// Redirects the module's QueryPerformanceFrequency import when late pre-hooks are configured.
void ArmLatePreHooks(HMODULE module);
