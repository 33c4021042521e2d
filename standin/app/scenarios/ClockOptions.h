// The game's time as the plug-ins see it: game time (default) or the real counter (GameClock.h), the
// frame rate, and single long frames (hitches) that cross the plug-in's time windows on purpose.
#pragma once
#include <vector>

// --hitch F:SECONDS: frame F takes SECONDS (the engine's dt and the clock's step).
struct FrameHitch {
    long long frame = 0;
    double seconds = 0.0;
};

struct ClockOptions {
    bool wall = false;                // --clock wall: plug-ins read the real performance counter
    std::vector<FrameHitch> hitches;  // --hitch F:SECONDS (may repeat)
};
