// Milestones of the game's start-up, each logged once while the monitor's start-up watch runs.
#pragma once
#include "monitor/MonitorOptions.h"

#include <windows.h>
#include <cstdint>

struct StartupWatch {
    bool InitializeAsiSeen = false;   // the loader called InitializeASI
    bool ClrSeen = false;             // mscorwks.dll or clr.dll loaded
    bool D3d9Seen = false;            // d3d9.dll loaded
    bool WindowFound = false;         // a visible, unowned top-level window of this process
    bool DirectInputSeen = false;     // the engine's DirectInput mouse device exists
    bool ModuleListsWritten = false;  // named modules and the snapshot were logged
    bool WatchLineWritten = false;    // the summary after the watch was logged
    bool DumpPending = false;         // the timed object dump is still to come
    const BYTE* CursorPosCode = nullptr;  // User32!GetCursorPos, null when not found
    BYTE CursorPosBytes[5] = {};          // its first five bytes as last seen
};

// Prepares the watch: the dump flag and the copy of GetCursorPos's first bytes.
void BeginStartupWatch(StartupWatch& watch, const MonitorOptions& options);

// Checks every milestone that has not fired yet; elapsedMs counts from the monitor's start time.
void CheckMilestones(StartupWatch& watch, const MonitorOptions& options, uint32_t elapsedMs);

// At the passes after the watch: a timed dump that was due within the watch but that no pass reached
// (the pass before its time was the watch's last, as when a loaded machine delays the monitor) is taken
// now rather than lost. A dump set for after the watch stays untaken.
void TakeOverdueDump(StartupWatch& watch, const MonitorOptions& options);

// The summary line that ends the watch of a resident monitor.
void FinishStartupWatch(StartupWatch& watch);
