// The script executor's two calls of ProcessInternal: the aimer's "Update" gets the mouse counts.
#pragma once
#include "verify/HostAddresses.h"

void HOST_THISCALL ProcessInternalHook(void* object, void* frame, void* result);
