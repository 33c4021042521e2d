// A long series of Global key presses with real key input under Xvfb: each acknowledged once, with its
// tone, and no bound on the value. A file of its own, so that it runs beside the other key tests.
#include <string>
#include <vector>

#include "CameraFixRun.h"

using namespace camerafix;

TEST_CASE("camera keys: 66 presses of GlobalUp, each acknowledged once, with no bound on Global" *
          doctest::test_suite("foreground")) {
    // More tones than a short list would keep: a press acknowledged twice, or lost, late in the series
    // shows as well as an early one. Global has no bounds under the keys: a plug-in that clamps it to the
    // INI's range stops at 100.
    constexpr int Presses = 66;
    GameRun run;
    StartGameFolder(run, "[Sensitivity]\r\nGlobal=1.0\r\n[Probe]\r\nMonitorSeconds=1\r\n");
    // The keys start once the monitor polls them, and each press and each pause lasts long enough for
    // several monitor passes on a loaded machine, so no press is missed or merged with the next.
    std::vector<std::wstring> args = {L"--mouse-const", L"1,0", L"--frames", L"20", L"--game-start-ms", L"6000",
                                      L"--keys-after-log", L"fix: hotkeys", L"--run-ms", L"8000"};
    for (int i = 0; i < Presses; ++i) {
        args.push_back(L"--key-hold");
        args.push_back(L"0x79@" + std::to_wstring(500 + i * 1200) + L":600");
    }
    RunGame(run, args);
    INFO(run.Log());
    CHECK(CountStartingWith(run.log, "hotkey: Global = ") == Presses);
    CHECK(FindLine(run.log, "hotkey: Global = 539.408 (until the game closes)") >= 0);
    std::string tones;
    for (int i = 0; i < Presses; ++i) tones += i ? " 1200/70" : "1200/70";
    CHECK(run.results.summary["tones"] == tones);
}
