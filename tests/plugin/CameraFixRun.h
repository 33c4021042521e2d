// Running the real plug-in in the stand-in game for the camera-fix tests, and reading what came out:
// the results file (one row per frame, by column name) and the plug-in's log.
#pragma once
#include <doctest/doctest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PluginLog.h"
#include "StandinResults.h"
#include "StandinRun.h"
#include "TextLines.h"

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

// The whole rotation units a frame adds with the remainder carried: the yaw rule of the chase camera,
// written here independently of the plug-in.
struct YawModel {
    double unitsPerCount = 0.0;
    double remainder = 0.0;
    double Apply(long long counts) {
        if (counts == 0) return 0.0;
        const double total = unitsPerCount * static_cast<double>(counts) + remainder;
        const double whole = std::trunc(total);
        remainder = total - whole;
        return whole;
    }
};

}  // namespace camerafix
