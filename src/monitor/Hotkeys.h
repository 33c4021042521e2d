// The hotkeys polled by the monitor while the game has the focus.
#pragma once
#include "config/CameraSettings.h"

struct HotkeyBinding {
    int Code = 0;          // virtual-key code, 0 for none
    bool WasDown = false;  // pressed state seen at the previous poll
};

struct HotkeySet {
    HotkeyBinding ToggleFix;
    HotkeyBinding ReloadIni;
    HotkeyBinding GlobalDown;
    HotkeyBinding GlobalUp;
    HotkeyBinding ObjectDumpKey;
    HotkeyBinding MarkerKey;
};

// True once for each press: a held key reports one press; a key seen while the game is not in the
// foreground resets the binding and is ignored.
bool HotkeyPressed(HotkeyBinding& binding, bool gameInForeground);

// Acknowledges a camera key with a short tone: 1200 Hz for on, 600 Hz for off.
void HotkeyBeep(bool on);

// One pass of the keys, in their fixed order. The four camera keys are polled only when the fix is
// installed; settings is the monitor's own copy that ReloadIni and the Global keys change.
void PollHotkeys(HotkeySet& keys, bool gameInForeground, bool fixInstalled, CameraSettings& settings);

// Whether the game's own process owns the foreground window.
bool GameProcessInForeground();
