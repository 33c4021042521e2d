// The main thread's start-up timeline: every scenario's timed events (the CLR and d3d9.dll loads, the
// game window, GetCursorPos patches, the DirectInput mouse, keys, a focus window), fired in time order
// between the main loop's other work. An event that waits for a line of the plug-in's log (--keys-after-log,
// --patches-after-log) holds back the events after it; later events keep their spacing to it.
#pragma once

#include "Options.h"

// Main thread, once: gathers every scenario's events.
void StartTimeline(const StandinOptions& options);
// Fires the next event when it is due and may go; true when one fired (look again at once).
bool FireDueEvent(const StandinOptions& options);
// Takes the foreground back once the focus window's time is over.
void CheckFocusWindow();
// Every event has fired and the focus window is gone.
bool TimelineDone();
// How late the last event went out: a run length in process time moves on by as much.
int TimelineSlipMs();
// Creating the game window failed: the run cannot show what a game shows.
bool GameWindowFailed();
// The run ends: the focus window, if still open, goes too.
void EndTimeline();
