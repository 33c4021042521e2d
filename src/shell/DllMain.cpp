// The DLL's two entry points. Everything else runs on the monitor thread.
#include "shell/Log.h"
#include "shell/ProcessState.h"
#include "shell/Startup.h"

#include <windows.h>

extern "C" __declspec(dllexport) void InitializeASI() {
    if (InitializeAsiCalled.exchange(1) == 0) LogLine("InitializeASI: called by the loader");
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Runs under the loader lock: no waiting and no LoadLibrary on this path.
            DisableThreadLibraryCalls(module);
            OnProcessAttach(module);
            break;
        case DLL_PROCESS_DETACH:
            OnProcessDetach(reserved != nullptr);
            break;
        default:
            break;
    }
    return TRUE;
}
