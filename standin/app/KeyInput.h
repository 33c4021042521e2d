// Real key input for the hotkey tests, and the focus thief: a second copy of this executable that
// only shows a window and so takes the foreground while it runs.
#pragma once
#include <windows.h>

// One key event through SendInput (as from a keyboard); false when the system refused it.
bool SendKey(unsigned virtualKey, bool down);
// Starts "<this exe> --window-only --run-ms durationMs"; the caller waits on and closes the handle.
HANDLE StartFocusThief(int durationMs);
