#include "fix/AimingHook.h"
#include "fix/HookRules.h"

void HOST_THISCALL ProcessInternalHook(void* object, void* frame, void* result) {
    HostPointer<ProcessInternalFn>(HostFunctionAddress::ProcessInternal)(object, frame, result);
}
