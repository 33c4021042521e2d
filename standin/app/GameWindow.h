// The game's visible top-level window. It lives on the thread that creates it, which must pump its
// messages (PumpMessages).
#pragma once
#include <windows.h>

constexpr const wchar_t* GameWindowClass = L"OrvaneStandinWindow";
// A title with non-ASCII characters, so a reader of window titles must handle wide text.
constexpr const wchar_t* GameWindowTitle = L"Orvane Stand-in \u2013 Spielfenster \u00C4\u00D6\u00DC \u03A9";
constexpr int GameClientWidth = 640;
constexpr int GameClientHeight = 480;

// Loads what the window system needs while the address space still has room: Wine under emulation
// leaves a process little of it, and once the image, the engine and a plug-in's buffers are in, a
// late first window can fail to load its COM and IME modules and abort the process. Under Wine it first
// waits (bounded) until the desktop process has named its display driver (see GameWindow.cpp).
void PrepareWindowSystem();
// How the display driver was found ready at start, for the window's lines: "ready", "ready after N
// tries of 500 ms", "not named by the desktop process within 60 s" (then every window fails, error 126).
const char* DisplayDriverReport();
// Registers the class (once) and creates and shows the window with a 640x480 client area.
HWND CreateGameWindow(const wchar_t* title);
// Dispatches every queued message of this thread, then waits at most waitMs for new ones.
void PumpMessages(DWORD waitMs);
// Asks for the window to be put in the foreground again; true when it is the foreground window now.
bool BringToForeground(HWND window);
