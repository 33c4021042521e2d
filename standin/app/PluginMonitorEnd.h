// Ending a test process the way a game's exit never races: once the plug-in's monitor has logged
// "monitor: done" it is on its way out through FreeLibraryAndExitThread, and a process that ends in that
// very moment meets the emulator's own exit race here (qemu ends the process with SIGSEGV). On Windows the
// kernel ends the other threads first, so a game never meets it. The stand-in and the test loader wait for
// such a thread before they end; a monitor that stays resident is left running, as a game leaves it.
// Self-contained (Windows and the C++ library only): the test loader builds this file too.
#pragma once
#include <windows.h>

#include <string>

struct MonitorEnd {
    bool ending = false;   // this process's plug-in logged "monitor: done"
    DWORD threadId = 0;    // the thread that logged it
    bool ended = false;    // and it has ended (or was gone already)
    DWORD waitedMs = 0;
};

// Reads the plug-in's log at logPath (this process's run, found by its banner's pid) and, when its monitor
// has logged "monitor: done", waits at most limitMs for that thread to end.
MonitorEnd WaitForEndingMonitor(const std::wstring& logPath, DWORD limitMs);
