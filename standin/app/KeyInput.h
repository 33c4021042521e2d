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

// How many of the plug-in's key-state polls have seen virtualKey down since it last went down (through
// SendKeys). Zero for a press no poll of the plug-in saw: no polling reader could act on it.
unsigned PollsSeenDown(unsigned virtualKey);
// True when virtualKey went up through SendKeys and no poll of the plug-in has seen it up since: a reader
// that polls the key's state now would take a next press for the same, still held, press.
bool ReleaseUnseen(unsigned virtualKey);

// Key events through one SendInput call (as from a keyboard); false when the system refused any.
bool SendKeys(const std::vector<KeyStroke>& strokes);
inline bool SendKey(unsigned virtualKey, bool down) { return SendKeys({KeyStroke{virtualKey, down}}); }
// Sends a key-up for every key the desktop reports down: a process of the same Wine desktop that ended
// (or was ended) while it held a key leaves it down for every later process, and a plug-in would take it
// for a key the player holds. Each key released gets a step line. Only at a game run's start, never in a
// second window that runs beside a game pressing keys.
void ReleaseKeysLeftDown();
// Waits until a window of this process has the foreground, at most limitMs; says how long it waited, or
// that it gave up (false). For a key the game itself presses at a moment of its own (a frame): a player's
// key reaches a game in front, and on a loaded machine the frames can run before the window is shown.
bool WaitForOwnForeground(int limitMs, const char* what);
// Starts "<this exe> --window-only --run-ms durationMs"; the caller waits on and closes the handle.
HANDLE StartFocusThief(int durationMs);
