#include "monitor/MonitorOptions.h"
#include "config/IniReaders.h"
#include "shell/Log.h"

#include <windows.h>

namespace {

constexpr int DefaultToggleFix = 0x77;   // F8
constexpr int DefaultReloadIni = 0x75;   // F6
constexpr int DefaultGlobalDown = 0x78;  // F9
constexpr int DefaultGlobalUp = 0x79;    // F10

// The INI gives whole seconds; the options hold milliseconds, whose defaults are whole seconds too.
uint32_t SecondsToMs(const wchar_t* section, const wchar_t* key, uint32_t fallbackMs) {
    return static_cast<uint32_t>(ReadInteger(section, key, static_cast<int>(fallbackMs / 1000u))) * 1000u;
}

// Key codes 1, 2, 4, 5 and 6 are mouse buttons. A key setting may name one on purpose (a side button is a
// fine toggle), but "ToggleFix=1" meant as a digit key would silently bind the left button: say so.
bool IsMouseButton(int code) {
    return code == VK_LBUTTON || code == VK_RBUTTON || code == VK_MBUTTON || code == VK_XBUTTON1 || code == VK_XBUTTON2;
}

int ReadHotkey(const wchar_t* section, const wchar_t* key, int fallback) {
    const int code = ReadKey(section, key, fallback);
    if (IsMouseButton(code)) LogLine("hotkey: %ls is 0x%02X, a mouse button", key, static_cast<unsigned>(code));
    return code;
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
        o.Keys.ToggleFix.Code = ReadHotkey(L"Hotkeys", L"ToggleFix", DefaultToggleFix);
        o.Keys.ReloadIni.Code = ReadHotkey(L"Hotkeys", L"ReloadIni", DefaultReloadIni);
        o.Keys.GlobalDown.Code = ReadHotkey(L"Hotkeys", L"GlobalDown", DefaultGlobalDown);
        o.Keys.GlobalUp.Code = ReadHotkey(L"Hotkeys", L"GlobalUp", DefaultGlobalUp);
    }
    o.Keys.ObjectDumpKey.Code = ReadHotkey(L"Dev", L"ObjectDumpKey", o.Keys.ObjectDumpKey.Code);
    o.Keys.MarkerKey.Code = ReadHotkey(L"Dev", L"MarkerKey", o.Keys.MarkerKey.Code);
    return o;
}
