// Running the real plug-in in the stand-in game for the camera-fix tests, and reading what came out:
// the results file (one row per frame, by column name) and the plug-in's log.
#pragma once
#include <doctest/doctest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PluginLog.h"
#include "StandinResults.h"
#include "TestSupport.h"
#include "YawTracker.h"

namespace camerafix {

constexpr DWORD GameTimeoutMs = 240000;  // every Windows instruction is emulated here
constexpr double RotationUnitsPerBaseCount = 30.765511111111113;  // 0.169 degrees in units of 65536 a turn

using Results = StandinResults;

inline Results ParseResults(const std::string& text) { return ParseStandinResults(text); }

struct GameRun {
    TempFolder folder{L"camera-fix"};
    ProcessResult process;
    std::vector<std::string> log;
    Results results;
    std::wstring File(const wchar_t* name) const { return folder.File(name); }
    std::string Log() const {
        std::string text;
        for (const auto& line : log) text += line + "\n";
        return text;
    }
};

// The plug-in and its INI in a fresh game folder; the stand-in runs there and writes results.csv.
inline void StartGameFolder(GameRun& run, const std::string& ini) {
    REQUIRE(CopyFileOver(WindowsPath(ORVANE_ASI_PATH), run.File(L"OrvaneRawMouseFix.asi")));
    REQUIRE(WriteWholeFile(run.File(L"orvane-raw-mouse-fix.ini"), ini));
}

inline void RunGame(GameRun& run, std::vector<std::wstring> args, DWORD expectedExit = 0) {
    args.insert(args.begin(), {L"--game-dir", run.folder.Path(), L"--results", run.File(L"results.csv"),
                               L"--frame-times", L"1", L"--verbose"});
    run.process = RunProcess(BuildFile(L"standin\\app\\OrvaneStandin.exe"), args, GameTimeoutMs);
    REQUIRE(run.process.started);
    INFO(run.process.output);
    REQUIRE(!run.process.timedOut);
    run.log = LogMessages(run.File(L"orvane-raw-mouse-fix.log"));
    std::string text;
    REQUIRE(ReadWholeFile(run.File(L"results.csv"), text));
    run.results = ParseResults(text);
    CHECK(run.process.exitCode == expectedExit);
}

inline std::string MouseScript(const std::vector<std::pair<int, int>>& frames) {
    std::string text;
    for (const auto& f : frames) text += std::to_string(f.first) + "," + std::to_string(f.second) + "\r\n";
    return text;
}

}  // namespace camerafix
