/*
 * Parses the clock options and applies them. SetUp switches the plug-ins' counter between game
 * time and the real counter. PlanFrame replaces a frame's dt with any hitch set for that frame.
 * The results get a game_clock column on every row and a summary line naming the clock.
 */
#include "ClockOptions.h"

#include "EngineBridge.h"
#include "GameClock.h"
#include "Options.h"
#include "ResultCells.h"
#include "Scenario.h"

namespace {

// Index 0 is game and index 1 is wall. A name not in the list gives a negative index, so the
// option fails.
const char* const ClockKinds[] = {"game", "wall"};
constexpr double LongestHitchSeconds = 10.0;

bool AddHitch(const std::wstring& text, std::vector<FrameHitch>& hitches) {
    FrameHitch hitch;
    std::vector<std::wstring> f;
    // SECONDS must be above 0 and at most LongestHitchSeconds. "120:0.5" makes frame 120 last half
    // a second, while "120:0" and "120:11" are rejected.
    if (!SplitExactly(text, L':', 2, f) || !ParseWhole(f[0], 0, LastFrame, hitch.frame) ||
        !ParseReal(f[1], hitch.seconds) || hitch.seconds <= 0.0 || hitch.seconds > LongestHitchSeconds)
        return false;
    hitches.push_back(hitch);
    return true;
}

const std::vector<OptionRow> Rows = {
    {GameThreadSection, "--clock", "game|wall",
     "the plug-ins' performance counter: game (default; each frame moves it on\n"
     "by its dt, each read within a frame a microsecond later, at most 0.25 ms)\n"
     "or wall (the real counter)",
     [](auto& o, auto& v) {
         const int kind = IndexOfName(v, ClockKinds);
         o.clock.wall = kind == 1;
         return kind >= 0;
     }},
    {GameThreadSection, "--fps", "N", "frame rate in game time: dt = 1/N s (1..1000; 60 is the default dt)",
     [](auto& o, auto& v) {
         int fps = 0;
         if (!ParseWhole(v, 1, 1000, fps)) return false;
         // --fps 30 gives dt = 1/30, about 0.0333 s. The range 1..1000 keeps dt between 1 ms and 1
         // s.
         o.dt = 1.0 / fps;
         return true;
     }},
    {GameThreadSection, "--hitch", "F:SECONDS",
     "frame F is one long frame: its dt, and the clock's step, is SECONDS\n"
     "(0 < SECONDS <= 10; may repeat; wins over --dt-jitter)",
     [](auto& o, auto& v) { return AddHitch(v, o.clock.hitches); }},
};

// A copy for the column callback, which receives no options.
bool Wall = false;  // set before the frames, read when the results are written

const std::vector<ResultColumn> Columns = {
    // 1: game time, so every event of frame N happened at exactly its time_ms; 0: the real counter.
    {"game_clock", [](auto& c, size_t) { WholeCell(c, Wall ? 0 : 1); }},
};

bool SetUp(const StandinOptions& options, std::string&) {
    Wall = options.clock.wall;
    // Wall and the clock source are set together, so the column matches the clock the plug-ins
    // read.
    UseWallClock(options.clock.wall);
    return true;
}

void PlanFrame(const StandinOptions& options, FramePlan& plan) {
    for (const FrameHitch& hitch : options.clock.hitches) {
        // A later hitch for the same frame overwrites an earlier one, so the last --hitch given
        // for that frame wins.
        if (hitch.frame == plan.frame) plan.dt = hitch.seconds;
    }
}

void Summarize(const StandinOptions& options, std::string& text) {
    // Writes "summary,clock,game" or "summary,clock,wall".
    AppendLine(text, "summary,clock,%s", options.clock.wall ? "wall" : "game");
}

}  // namespace

const Scenario ClockScenario = {
    .name = "clock",
    .options = &Rows,
    .columns = &Columns,
    .setUp = SetUp,
    .planFrame = PlanFrame,
    .summarize = Summarize,
};
