/*
 * Defines the process-wide globals, each holding its value before attach: null, zero, empty or
 * closed.
 */
#include "shell/ProcessState.h"

HMODULE PluginModule = nullptr;
LONGLONG CounterFrequency = 0;
LONGLONG StartCounter = 0;
// Unusable until OnProcessAttach initialises it, so no log write may come before that call.
CRITICAL_SECTION LogLock;
wchar_t DataFolder[PathCapacity] = {};
wchar_t IniPath[PathCapacity] = {};
HANDLE LogFile = INVALID_HANDLE_VALUE;
std::atomic<unsigned char> InitializeAsiCalled{0};
std::atomic<unsigned char> MonitorStarted{0};
