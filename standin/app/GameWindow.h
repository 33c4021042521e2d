// The game's visible top-level window. It lives on the thread that creates it, which must pump its
// messages (PumpMessages).
#pragma once
#include <windows.h>

constexpr const wchar_t* GameWindowClass = L"OrvaneStandinWindow";
// A title with non-ASCII characters, so a reader of window titles must handle wide text.
constexpr const wchar_t* GameWindowTitle = L"Orvane Stand-in \u2013 Spielfenster \u00C4\u00D6\u00DC \u03A9";
constexpr int GameClientWidth = 640;
constexpr int GameClientHeight = 480;

// Registers the class (once) and creates and shows the window with a 640x480 client area.
HWND CreateGameWindow(const wchar_t* title);
// Dispatches every queued message of this thread, then waits at most waitMs for new ones.
void PumpMessages(DWORD waitMs);
// Asks for the window to be put in the foreground again; true when it is the foreground window now.
bool BringToForeground(HWND window);
