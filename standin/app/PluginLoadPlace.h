// Where and on which thread the plug-ins are loaded, the ways real ASI loaders do it:
// - main: the stand-in's main thread calls the loading code itself;
// - proxy-dllmain: the main thread loads OrvaneStandinProxy.dll, whose DllMain calls back into the
//   exe's loading code (its address, as eight hex digits, in the environment variable
//   ORVANE_STANDIN_PROXY_LOAD while the proxy loads): every LoadLibraryW of a plug-in and its
//   InitializeASI then run inside another DLL's DllMain, with the loader lock held;
// - game-thread: the exe's kernel32!GetTickCount import is redirected before the game thread starts;
//   the game thread calls it once per frame, and the first call in the load frame loads the plug-ins
//   there, mid-frame, while the hooks of the plug-in then go in between the game's frames.
// Each load prints one "asi: loaded from ..." step naming the place, the thread and the loader lock.
#pragma once
#include <functional>
#include <string>

#include "scenarios/LifetimeOptions.h"

// The proxy DLL, next to the exe, and the variable that names the function its DllMain calls
// (void __cdecl (), no result).
constexpr const wchar_t* ProxyDllName = L"OrvaneStandinProxy.dll";
constexpr const char* ProxyLoadVariable = "ORVANE_STANDIN_PROXY_LOAD";

// Main thread, before the game thread starts: remembers how to load (load returns false when the run
// cannot go on) and, for game-thread, redirects the GetTickCount import. False when that failed.
bool PreparePluginLoad(const PluginLifetimeOptions& options, std::function<bool()> load);

// Main thread: loads the plug-ins now (main), or through the proxy DLL (proxy-dllmain), or waits until
// the game thread has loaded them (game-thread). False when loading failed or never happened.
bool LoadPluginsAtPlace();

// True when the plug-ins load only once frames run: after --load-asi-after-frames, or on the game thread.
bool PluginsLoadDuringFrames(const PluginLifetimeOptions& options);
