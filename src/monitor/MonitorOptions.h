// The monitor's own settings, read once when it starts; a change takes effect in the next run.
#pragma once
#include "monitor/Hotkeys.h"

#include <cstdint>

struct MonitorOptions {
    bool LogEnable = true;              // [Log] Enable
    uint32_t WatchMs = 120000;          // [Probe] MonitorSeconds, in ms (unsigned 32-bit product)
    uint32_t ModuleListMs = 30000;      // [Probe] ModuleListAtSeconds, in ms
    bool FixEnabled = true;             // [Fix] Enabled
    bool Hotkeys = true;                // [Fix] Hotkeys
    bool Diagnostics = false;           // [Fix] Diagnostics
    bool ObjectDump = false;            // [Dev] ObjectDump
    uint32_t ObjectDumpMs = 60000;      // [Dev] ObjectDumpAtSeconds, in ms
    bool Trace = false;                 // [Dev] Trace
    HotkeySet Keys;                     // ToggleFix, ReloadIni, GlobalDown, GlobalUp, ObjectDumpKey, MarkerKey
};

// [Log] Enable alone: read first, so that switching the log off can be the last line.
bool ReadLogEnable();
// Everything else, in the order the INI documents them.
MonitorOptions ReadMonitorOptions();
