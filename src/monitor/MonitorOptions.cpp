#include "monitor/MonitorOptions.h"
#include "config/IniReaders.h"

namespace {

constexpr int DefaultToggleFix = 0x77;   // F8
constexpr int DefaultReloadIni = 0x75;   // F6
constexpr int DefaultGlobalDown = 0x78;  // F9
constexpr int DefaultGlobalUp = 0x79;    // F10

uint32_t SecondsToMs(const wchar_t* section, const wchar_t* key, int fallback) {
    return static_cast<uint32_t>(ReadInteger(section, key, fallback)) * 1000u;
}

}  // namespace

bool ReadLogEnable() { return ReadInteger(L"Log", L"Enable", 1) != 0; }

MonitorOptions ReadMonitorOptions() {
    MonitorOptions o;
    o.WatchMs = SecondsToMs(L"Probe", L"MonitorSeconds", 120);
    o.ModuleListMs = SecondsToMs(L"Probe", L"ModuleListAtSeconds", 30);
    o.FixEnabled = ReadSwitch(L"Fix", L"Enabled", true);
    o.Hotkeys = ReadSwitch(L"Fix", L"Hotkeys", true);
    o.Diagnostics = ReadSwitch(L"Fix", L"Diagnostics", false);
    o.ObjectDump = ReadSwitch(L"Dev", L"ObjectDump", false);
    o.ObjectDumpMs = SecondsToMs(L"Dev", L"ObjectDumpAtSeconds", 60);
    o.Trace = ReadSwitch(L"Dev", L"Trace", false);
    if (o.Hotkeys) {
        o.Keys.ToggleFix.Code = ReadKey(L"Hotkeys", L"ToggleFix", DefaultToggleFix);
        o.Keys.ReloadIni.Code = ReadKey(L"Hotkeys", L"ReloadIni", DefaultReloadIni);
        o.Keys.GlobalDown.Code = ReadKey(L"Hotkeys", L"GlobalDown", DefaultGlobalDown);
        o.Keys.GlobalUp.Code = ReadKey(L"Hotkeys", L"GlobalUp", DefaultGlobalUp);
    }
    o.Keys.ObjectDumpKey.Code = ReadKey(L"Dev", L"ObjectDumpKey", 0);
    o.Keys.MarkerKey.Code = ReadKey(L"Dev", L"MarkerKey", 0);
    return o;
}
