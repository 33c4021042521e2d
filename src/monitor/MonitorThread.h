#pragma once
#include <windows.h>

// The plug-in's one background thread: settings, verification, the fix, then the polling loop.
// Never returns; ends through FreeLibraryAndExitThread, which drops the pin StartMonitor took.
DWORD WINAPI MonitorThread(LPVOID);
