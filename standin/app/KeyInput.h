// Real key input for the hotkey tests, and the focus thief: a second copy of this executable that
// only shows a window and so takes the foreground while it runs.
#pragma once
#include <windows.h>

#include <vector>

struct KeyStroke {
    unsigned virtualKey;
    bool down;
};

// Redirects the plug-in's import of GetAsyncKeyState so that its polls never fall inside a batch of
// strokes sent by SendKeys (keys pressed together are seen together).
void GuardKeyState(HMODULE module);

// Key events through one SendInput call (as from a keyboard); false when the system refused any.
bool SendKeys(const std::vector<KeyStroke>& strokes);
inline bool SendKey(unsigned virtualKey, bool down) { return SendKeys({KeyStroke{virtualKey, down}}); }
// Starts "<this exe> --window-only --run-ms durationMs"; the caller waits on and closes the handle.
HANDLE StartFocusThief(int durationMs);
