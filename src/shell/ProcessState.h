// Process-wide state of the plug-in: set up once when the plug-in is attached, read by every layer above.
// The bottom of the stack: it includes nothing of the plug-in's own.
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
extern wchar_t IniPath[PathCapacity];           // DataFolder + the INI's name (shell/PluginFiles.h)
extern HANDLE LogFile;                          // append-only log handle, INVALID_HANDLE_VALUE when closed
extern std::atomic<unsigned char> InitializeAsiCalled;  // 0 -> 1 once, set by the loader's call
extern std::atomic<unsigned char> MonitorStarted;       // 0 -> 1 once, guards the single monitor thread
