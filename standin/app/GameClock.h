// The plug-ins' clock: the performance counter a loaded plug-in reads follows the game. Every plug-in
// the stand-in loads gets its import of kernel32!QueryPerformanceCounter pointed here; each frame moves
// the clock on by that frame's dt (and a --pause gap), so the plug-in lives at the frame rate the run
// plays however fast or slowly the emulation runs. Within a frame each read is a microsecond later than
// the one before (at most an eighth of the frame, at most 0.25 ms), as a real counter moves while a frame
// runs; the next frame still starts exactly its dt after this one. Before the first frame the clock is the
// real counter (start-up happens in real time); after the last one it stands still. With
// --clock wall nothing is redirected and plug-ins read the real counter throughout.
#pragma once
#include <windows.h>

// Main thread, before any plug-in loads: game time (default) or the real counter.
void UseWallClock(bool wall);
bool WallClockInUse();
// Points the module's performance-counter import at the game clock (game time only). A plug-in loaded
// while frames already run read the real counter in its own start-up: the game clock moves up to the
// real counter here if it lags behind, so that nothing the plug-in reads ever goes back.
void AttachGameClock(HMODULE module);
// Game thread, at the start of each frame: the clock moves on by seconds (the first call starts it), and
// the frame's reads start again from there.
void AdvanceGameClock(double seconds);
// Milliseconds the plug-ins' clock moved since the first frame began (game time: exact; wall clock:
// the real counter now); 0 before the first frame.
double GameClockMsSinceFirstFrame();
