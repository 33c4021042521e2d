// Process-wide state set up when the plug-in is attached, and the start-up steps.
#pragma once
#include <windows.h>
#include <atomic>

constexpr const char* PluginVersion = "1.0.1";
constexpr DWORD PathCapacity = 260;  // wide characters, terminator included

extern HMODULE PluginModule;                    // our module handle from DllMain; released by the monitor on exit
extern LONGLONG CounterFrequency;               // performance-counter ticks per second, read at attach
extern LONGLONG StartCounter;                   // counter at attach: zero point of every log time
extern CRITICAL_SECTION LogLock;                // around each log write; initialised at attach, never deleted
extern wchar_t DataFolder[PathCapacity];        // folder holding the plug-in file: INI, trace, dumps
extern wchar_t IniPath[PathCapacity];           // DataFolder + "\orvane-raw-mouse-fix.ini"
extern HANDLE LogFile;                          // append-only log handle, INVALID_HANDLE_VALUE when closed
extern std::atomic<unsigned char> InitializeAsiCalled;  // 0 -> 1 once, set by the loader's call
extern std::atomic<unsigned char> MonitorStarted;       // 0 -> 1 once, guards the single monitor thread

// Runs the attach sequence: time base, log lock, folders, log file, banner, attach lines, monitor.
void OnProcessAttach(HMODULE module);
// Runs the detach sequence: the detach line, then the log is closed.
void OnProcessDetach(bool processExit);
// folder + tail into out (PathCapacity characters); false and an empty out when it does not fit.
bool JoinPath(wchar_t* out, const wchar_t* folder, const wchar_t* tail);
// Opens "<folder>\orvane-raw-mouse-fix.log" for appending; INVALID_HANDLE_VALUE on failure.
HANDLE OpenLogFile(const wchar_t* folder);
// Pins the module and starts MonitorThread, once per process.
void StartMonitor();
