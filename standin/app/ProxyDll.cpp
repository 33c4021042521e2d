// OrvaneStandinProxy.dll: the proxy DLL of an ASI loader. Its DllMain hands the loading of the
// plug-ins to the stand-in's loading code, named by ORVANE_STANDIN_PROXY_LOAD, so that every LoadLibraryW of a
// plug-in and its InitializeASI call run inside this DllMain, on the loading thread, with the loader
// lock held, as with a loader that loads plug-ins from its own process attach.
#include <windows.h>

#include <cstdlib>

#include "PluginLoadPlace.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    DisableThreadLibraryCalls(module);
    char address[16] = {};
    const DWORD length = GetEnvironmentVariableA(ProxyLoadVariable, address, sizeof address);
    if (length == 0 || length >= sizeof address) return TRUE;  // not loaded by the stand-in: nothing to do
    using LoadFunction = void (*)();
    auto load = reinterpret_cast<LoadFunction>(static_cast<uintptr_t>(std::strtoul(address, nullptr, 16)));
    if (load != nullptr) load();
    return TRUE;
}
