// What a run's frame time stamps (the results' time_ms column, filled with --frame-times 1) prove about
// how far apart two events were. On the game clock (game_clock 1, the stand-in's default) the plug-ins'
// clock starts frame N at exactly its time_ms and moves on by a microsecond a read within the frame, at
// most 0.25 ms, so every event of frame N happened in that quarter of a millisecond after time_ms. On the real counter (--clock wall) each frame's events
// happen between the end of the frame before and its own end, and a loaded machine may hold the game
// thread anywhere, so only "surely" answers are safe.
#pragma once
#include <vector>

#include "StandinResults.h"

struct FrameTiming {
    const std::vector<StandinRow>& frames;
    // How far apart two exact times may seem for the counter's rounding (a tick is 0.0001 ms).
    static constexpr double ExactToleranceMs = 0.001;
    bool GameClock() const {
        if (frames.empty()) return false;
        auto column = frames.front().find("game_clock");
        return column != frames.front().end() && column->second == 1.0;
    }
    static constexpr double FrameDriftMs = 0.25;  // the game clock's reads within one frame
    double Stamp(size_t frame) const { return frames.at(frame).at("time_ms"); }
    double End(size_t frame) const { return GameClock() ? Stamp(frame) + FrameDriftMs : Stamp(frame); }
    double Start(size_t frame) const {
        if (GameClock()) return Stamp(frame);
        return frame == 0 ? 0.0 : Stamp(frame - 1);
    }
    double Slack() const { return GameClock() ? ExactToleranceMs : 0.0; }
    // Something in frame a happened surely less than limitMs before something in frame b.
    bool SurelyWithin(size_t a, size_t b, double limitMs) const { return End(b) - Start(a) < limitMs - Slack(); }
    // Something in frame a happened surely limitMs or more before something in frame b.
    bool SurelyBeyond(size_t a, size_t b, double limitMs) const { return Start(b) - End(a) >= limitMs + Slack(); }
};
