// What a run's frame time stamps (the results' time_ms column, filled with --frame-times 1) prove about
// how far apart two events were. Each frame's events happen between the end of the frame before and its
// own end, and a loaded machine may hold the game thread anywhere, so only "surely" answers are safe.
#pragma once
#include <vector>

#include "StandinResults.h"

struct FrameTiming {
    const std::vector<StandinRow>& frames;
    double End(size_t frame) const { return frames.at(frame).at("time_ms"); }
    double Start(size_t frame) const { return frame == 0 ? 0.0 : End(frame - 1); }
    // Something in frame a happened surely less than limitMs before something in frame b.
    bool SurelyWithin(size_t a, size_t b, double limitMs) const { return End(b) - Start(a) < limitMs; }
    // Something in frame a happened surely limitMs or more before something in frame b.
    bool SurelyBeyond(size_t a, size_t b, double limitMs) const { return Start(b) - End(a) >= limitMs; }
};
