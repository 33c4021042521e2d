// Running the real plug-in in the stand-in game for the camera-fix tests, and reading what came out:
// the results file (one row per frame, by column name) and the plug-in's log.
#pragma once
#include <doctest/doctest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrameTiming.h"
#include "PluginLog.h"
#include "StandinResults.h"
#include "StandinRun.h"
#include "TextLines.h"
#include "YawTracker.h"

namespace camerafix {

constexpr double RotationUnitsPerBaseCount = 30.765511111111113;  // 0.169 degrees in units of 65536 a turn

using Results = StandinResults;

inline Results ParseResults(const std::string& text) { return ParseStandinResults(text); }

struct GameRun : StandinGame {
    GameRun() : StandinGame(L"camera-fix") {}
    Results results;
    std::string Log() const { return Joined(log); }
};

// The plug-in and its INI in a fresh game folder; the stand-in runs there and writes results.csv.
inline void StartGameFolder(GameRun& run, const std::string& ini) { REQUIRE(run.InstallPlugin(ini)); }

inline void RunGame(GameRun& run, std::vector<std::wstring> args, DWORD expectedExit = 0) {
    args.insert(args.begin(), {L"--results", run.File(L"results.csv"), L"--frame-times", L"1", L"--verbose"});
    run.Play(args);
    REQUIRE_FINISHED(run.process);
    INFO(run.process.output);
    REQUIRE(ReadStandinResults(run.File(L"results.csv"), run.results));
    CHECK_EXIT(run.process, expectedExit);
}

// A run of one key pressed again and again, for the key-series tests: the keys start once the monitor polls
// them, and each press and each pause lasts long enough for several monitor passes on a loaded machine, so a
// press the monitor misses or merges with the next can only be one the plug-in dropped.
inline std::vector<std::wstring> KeyPressSeries(const wchar_t* virtualKey, int presses) {
    std::vector<std::wstring> args = {L"--mouse-const", L"1,0", L"--frames", L"20", L"--game-start-ms", L"6000",
                                      L"--keys-after-log", L"fix: hotkeys", L"--run-ms", L"8000"};
    for (int i = 0; i < presses; ++i) {
        args.push_back(L"--key-hold");
        args.push_back(std::wstring(virtualKey) + L"@" + std::to_wstring(500 + i * 1200) + L":600");
    }
    return args;
}

constexpr double LiveSeconds = 0.05;  // the camera counts as live this long after its update

// Frame i's mouse events must have been taken: the camera update of frame i-1 ran through the yaw hook
// and frame i surely ended less than the live time after frame i-1 began. stock_rows is read at the
// end of a frame, and the installer writes the rows from its own thread, so a row read as hooked at
// the end of frame i-1 may have gone in after that frame's camera update: only rows already hooked
// when frame i-2 ended were surely in for it.
inline bool MouseSurelyTaken(const Results& r, size_t i) {
    return i >= 2 && r.At(i - 2, "stock_rows") == 0 &&
           FrameTiming{r.frames}.SurelyWithin(i - 1, i, 1000.0 * LiveSeconds);
}

// The hooked yaw: the whole units added to the stock result in single precision.
inline void CheckYawAdded(const Results& r, size_t frame, double whole) {
    CHECK_MESSAGE(YawAddedIs(r, frame, whole), "added " << r.At(frame, "tweak_yaw_out") << " - "
                                                << r.At(frame, "tweak_yaw_stock") << ", expected " << whole);
}

// First frame played with all eleven rows hooked (the plug-in installs on its own thread).
inline size_t FirstHookedFrame(const Results& r) {
    for (size_t i = 0; i < r.frames.size(); ++i) {
        if (r.At(i, "stock_rows") == 0) return i;
    }
    return r.frames.size();
}

// Frames from the first one with all eleven rows hooked: whether each frame's X counts were taken (aTurn
// left as it was), and the yaw each frame must add for them, checked against the hook's output.
struct TakenFrames {
    int mouseFrames = 0;
    int takenFrames = 0;
    int liveFrames = 0;  // mouse frames that surely came while the camera was live: each must be taken
};

// The raw yaw of a camera that updates every frame, from the first frame on: the yaw hook may go in a few
// frames before the last row (first), and what it carries from those frames counts too. From first on,
// when the events are the mouse's, a frame whose events surely came while the hooked camera was live
// must have taken them; a later one may leave them on the stock path (a loaded machine held the game
// thread).
inline TakenFrames CheckRawYaw(const Results& r, size_t first, double unitsPerCount, bool mouseEvents = true) {
    TakenFrames seen;
    const FrameTiming time{r.frames};
    YawTracker yaw(unitsPerCount);
    for (size_t i = 0; i < r.frames.size(); ++i) {
        CAPTURE(i);
        const int counts = static_cast<int>(r.At(i, "counts_x"));
        const bool taken = counts != 0 && r.At(i, "aturn_events") == 0.0;
        // Before its yaw hook has seen the camera the plug-in takes no count and adds no yaw.
        yaw.Update(r, i, taken ? counts : 0, i > 0 ? RebaseBetween(time, i - 1, i) : Rebase::No);
        if (i < first) continue;
        const bool live = MouseSurelyTaken(r, i);
        seen.mouseFrames += counts != 0 ? 1 : 0;
        seen.takenFrames += taken ? 1 : 0;
        if (mouseEvents && counts != 0 && live) {
            ++seen.liveFrames;
            CHECK(taken);
        }
    }
    MESSAGE(seen.takenFrames << " of " << seen.mouseFrames << " mouse frames taken, " << seen.liveFrames
                             << " surely while the camera was live");
    return seen;
}

}  // namespace camerafix
