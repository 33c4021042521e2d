#include "monitor/MonitorOptions.h"
#include "config/IniReaders.h"

namespace {

constexpr int DefaultToggleFix = 0x77;   // F8
constexpr int DefaultReloadIni = 0x75;   // F6
constexpr int DefaultGlobalDown = 0x78;  // F9
constexpr int DefaultGlobalUp = 0x79;    // F10

// The INI gives whole seconds; the options hold milliseconds, whose defaults are whole seconds too.
uint32_t SecondsToMs(const wchar_t* section, const wchar_t* key, uint32_t fallbackMs) {
    return static_cast<uint32_t>(ReadInteger(section, key, static_cast<int>(fallbackMs / 1000u))) * 1000u;
}

}  // namespace

// Each option falls back to its own default in MonitorOptions, the one place the defaults are written.
bool ReadLogEnable() { return ReadInteger(L"Log", L"Enable", MonitorOptions{}.LogEnable ? 1 : 0) != 0; }

MonitorOptions ReadMonitorOptions() {
    MonitorOptions o;
    o.WatchMs = SecondsToMs(L"Probe", L"MonitorSeconds", o.WatchMs);
    o.ModuleListMs = SecondsToMs(L"Probe", L"ModuleListAtSeconds", o.ModuleListMs);
    o.FixEnabled = ReadSwitch(L"Fix", L"Enabled", o.FixEnabled);
    o.Hotkeys = ReadSwitch(L"Fix", L"Hotkeys", o.Hotkeys);
    o.Diagnostics = ReadSwitch(L"Fix", L"Diagnostics", o.Diagnostics);
    o.ObjectDump = ReadSwitch(L"Dev", L"ObjectDump", o.ObjectDump);
    o.ObjectDumpMs = SecondsToMs(L"Dev", L"ObjectDumpAtSeconds", o.ObjectDumpMs);
    o.Trace = ReadSwitch(L"Dev", L"Trace", o.Trace);
    if (o.Hotkeys) {
        o.Keys.ToggleFix.Code = ReadKey(L"Hotkeys", L"ToggleFix", DefaultToggleFix);
        o.Keys.ReloadIni.Code = ReadKey(L"Hotkeys", L"ReloadIni", DefaultReloadIni);
        o.Keys.GlobalDown.Code = ReadKey(L"Hotkeys", L"GlobalDown", DefaultGlobalDown);
        o.Keys.GlobalUp.Code = ReadKey(L"Hotkeys", L"GlobalUp", DefaultGlobalUp);
    }
    o.Keys.ObjectDumpKey.Code = ReadKey(L"Dev", L"ObjectDumpKey", o.Keys.ObjectDumpKey.Code);
    o.Keys.MarkerKey.Code = ReadKey(L"Dev", L"MarkerKey", o.Keys.MarkerKey.Code);
    return o;
}
