// The start-up timeline: when the game loads its CLR module and d3d9.dll, creates its window, patches
// GetCursorPos (once or twice) and creates its DirectInput mouse device. StartupTimeline.cpp fires the events.
#pragma once
#include <string>

constexpr int NeverMs = -1;  // a delay option given as -1: the event does not happen at all

struct TimelineOptions {
    int d3d9DelayMs = 300;                // --d3d9-delay-ms
    int clrDelayMs = 300;                 // --clr-delay-ms
    int windowDelayMs = 400;              // --window-delay-ms
    int cursorPatchCount = 1;             // --patch-getcursorpos 0|1|2
    int cursorPatchDelayMs = 500;         // --patch-delay-ms: first patch; a second one 300 ms later
    int directInputDelayMs = 600;         // --di-delay-ms
    // --patches-after-log TEXT: the first GetCursorPos patch waits for TEXT, the second one for the
    // plug-in's report of the first.
    std::string patchesAfterLog;
};
