// The entry sequence: what DllMain runs at attach and detach. The top of the stack: it starts the monitor,
// which stands on everything else; nothing below includes this header.
#pragma once
#include <windows.h>

// Runs the attach sequence: time base, log lock, folders, log file, banner, attach lines, monitor.
void OnProcessAttach(HMODULE module);
// Runs the detach sequence: the detach line, then the log is closed.
void OnProcessDetach(bool processExit);
// Pins the module and starts MonitorThread, once per process.
void StartMonitor();
