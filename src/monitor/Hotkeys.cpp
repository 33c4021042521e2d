/*
 * Polls the monitor's key bindings once per pass and turns each new press into an action: toggling
 * the raw camera, reloading the INI, stepping the Global factor, writing a trace marker or dumping
 * objects. HotkeyPressed keeps per-binding pressed state in the HotkeySet, so a held key acts
 * once, and PollHotkeys must run every pass to keep that state current. The camera actions change
 * the monitor's own CameraSettings, publish them, and answer with a tone.
 */
#include "monitor/Hotkeys.h"
#include "config/IniReaders.h"
#include "dump/DumpToFile.h"
#include "fix/FixState.h"
#include "shell/Log.h"
#include "shell/ProcessState.h"
#include "trace/Trace.h"
#include "verify/BuildVerification.h"

#include <windows.h>
#include <cwchar>

namespace {

constexpr DWORD ToneOnHz = 1200;
constexpr DWORD ToneOffHz = 600;
constexpr DWORD ToneMilliseconds = 70;
constexpr double GlobalStep = 1.1;
// Stepping down then up returns Global to its value up to rounding: 2.0 goes to 1.818… and back to
// 2.0.
constexpr double GlobalStepDown = 0.9090909090909091;  // 1 / 1.1
constexpr uint32_t MarkerKeyCode = 1;
// Trace marker values: the marker key writes 1, dump n writes 100 + n, and the camera toggle
// writes 200 for off and 201 for on.
constexpr uint32_t MarkerDumpBase = 100;
constexpr uint32_t MarkerFixBase = 200;

int DumpCount = 0;  // dumps taken by key; only grows, so every dump gets a new file

void ToggleRawCamera() {
    const bool on = !IsRawCameraEnabled();
    SetRawCameraEnabled(on);
    TraceMarker(MarkerFixBase + (on ? 1 : 0));
    LogLine("hotkey: raw camera %s", on ? "ON" : "OFF (stock stick emulation)");
    HotkeyBeep(on);
}

void ReloadSettings(CameraSettings& settings) {
    ReportIniAccess();
    LoadCameraSettings(settings);
    PublishSettings(settings);
    LogLine("hotkey: ini reloaded");
    HotkeyBeep(true);
}

void StepGlobal(CameraSettings& settings, bool up) {
    settings.Global *= up ? GlobalStep : GlobalStepDown;
    PublishSettings(settings);
    LogLine("hotkey: Global = %.3f (until the game closes)", settings.Global);
    HotkeyBeep(up);
}

void DumpByKey() {
    ++DumpCount;
    // The first key dump writes marker 101 and passes 1 to DumpObjectsToFile.
    TraceMarker(MarkerDumpBase + static_cast<uint32_t>(DumpCount));
    DumpObjectsToFile(DumpCount);  // a number spent on a failed dump is not reused
}

}  // namespace

bool HotkeyPressed(HotkeyBinding& binding, bool gameInForeground) {
    // The high bit of GetAsyncKeyState means the key is down now, and a Code of 0 leaves the
    // binding unbound.
    if (binding.Code != 0 && gameInForeground && (GetAsyncKeyState(binding.Code) & 0x8000) != 0) {
        // The key was already down at the last poll, so this is the same press.
        if (binding.WasDown) return false;
        binding.WasDown = true;
        return true;
    }
    // A released, unbound or background key clears WasDown, so its next down counts as a new
    // press.
    binding.WasDown = false;
    return false;
}

void HotkeyBeep(bool on) { Beep(on ? ToneOnHz : ToneOffHz, ToneMilliseconds); }

bool GameProcessInForeground() {
    HWND window = GetForegroundWindow();
    DWORD owner = 0;
    if (window != nullptr) GetWindowThreadProcessId(window, &owner);
    // A null foreground window leaves owner at 0 and gives false.
    return window != nullptr && owner == GetCurrentProcessId();
}

void PollHotkeys(HotkeySet& keys, bool foreground, bool fixInstalled, CameraSettings& settings) {
    if (fixInstalled) {
        if (HotkeyPressed(keys.ToggleFix, foreground)) ToggleRawCamera();
        if (HotkeyPressed(keys.ReloadIni, foreground)) ReloadSettings(settings);
        // Both are polled every pass so each keeps its pressed state current.
        const bool down = HotkeyPressed(keys.GlobalDown, foreground);
        const bool up = HotkeyPressed(keys.GlobalUp, foreground);
        // When both keys are new in the same pass, up wins.
        if (down || up) StepGlobal(settings, up);
    }
    if (HotkeyPressed(keys.MarkerKey, foreground)) {
        TraceMarker(MarkerKeyCode);
        LogLine("dev: marker");
    }
    // HotkeyPressed runs before the BuildVerified test, so the key's pressed state updates even
    // when dumps stay off.
    if (HotkeyPressed(keys.ObjectDumpKey, foreground) && BuildVerified) DumpByKey();
}
