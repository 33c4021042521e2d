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
    RunGame(run, KeyPressSeries(L"0x79", Presses));
    INFO(run.Log());
    CHECK(CountStartingWith(run.log, "hotkey: Global = ") == Presses);
    CHECK(FindLine(run.log, "hotkey: Global = 539.408 (until the game closes)") >= 0);
    std::string tones;
    for (int i = 0; i < Presses; ++i) tones += i ? " 1200/70" : "1200/70";
    CHECK(run.results.summary["tones"] == tones);
}
