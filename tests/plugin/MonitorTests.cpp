// The plug-in's monitor inside the stand-in game: what it logs as the game starts up, how the build
// check gates it, and the developer trace fed by the marker key.
#include <doctest/doctest.h>

#include "PluginLog.h"
#include "StandinRun.h"
#include "TextLines.h"
#include "TraceCsv.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct GameRun : StandinGame {
    GameRun() : StandinGame(L"game") {}
};

// The start-up watch of the runs that end with the monitor: long enough for the game's start-up events
// (the CLR and d3d9 loads, the window, the DirectInput mouse) on a machine loaded many times over, and the
// module list well after the loads; the runs end with "monitor: done", not at a fixed time.
const std::string WatchProbe = "[Probe]\r\nMonitorSeconds=20\r\n";
const std::string ModuleListProbe = "ModuleListAtSeconds=10\r\n";

// Installs the built plug-in with the INI into a fresh game folder and runs the stand-in there.
void RunGame(GameRun& run, const std::string& ini, std::vector<std::wstring> args) {
    REQUIRE(run.InstallPlugin(ini));
    args.insert(args.begin(), L"--verbose");
    run.Play(args);
    REQUIRE_FINISHED(run.process);
    CHECK_EXIT(run.process, 0);
}

}  // namespace

TEST_CASE("monitor in the game: start lines in order, each start-up milestone once, then done") {
    GameRun run;
    // With the fix off nothing keeps the monitor resident, so the run ends with "monitor: done". The
    // patches wait for the monitor's watch (its fix line comes right before it) and the second one for
    // the report of the first. The watch and the module list are timed by the monitor's tick count: they
    // leave a loaded machine time for the game's start-up events, and the last frame waits for the end
    // of the monitor instead of a fixed run length.
    RunGame(run, WatchProbe + ModuleListProbe + "[Fix]\r\nEnabled=0\r\n",
            {L"--patch-getcursorpos", L"2", L"--patches-after-log", L"fix: off", L"--frames", L"60",
             L"--frame-after-log", L"59@monitor: done"});
    const auto& log = run.log;
    INFO(Joined(log));
    INFO(run.process.output);

    const int started = FindLine(log, "monitor: started (Fix Enabled=0 Hotkeys=1 Diagnostics=0; InitializeASI called: ");
    const int exe = FindLine(log, "exe: base=00400000 timestamp=0x52B0847E sizeOfImage=0x02346000 machine=0x014C");
    const int reference = FindLine(log, "exe: reference build (Steam Prastel Edition, 2013-12-17)");
    const int allMatch = FindLine(log, "signatures: all match");
    const int config = FindLine(log, "config: DirectCamera=1 ");
    const int fix = FindLine(log, "fix: off ([Fix] Enabled=0)");
    REQUIRE(started > 0);
    CHECK(started < exe);
    CHECK(exe < reference);
    CHECK(reference < allMatch);
    CHECK(allMatch - reference == 37);
    CHECK(CountStartingWith(log, "signature ok ") == 36);
    CHECK(allMatch < config);
    CHECK(log[config + 1].rfind("config: Global=1.000 ", 0) == 0);
    CHECK(config < fix);

    const char* once[] = {
        "milestone: InitializeASI has been called",
        "milestone: CLR runtime loaded",
        "milestone: d3d9.dll loaded",
        "milestone: game window ",
        "milestone: game window title ",
        "milestone: DirectInput mouse device created (",
        "modules: dinput8.dll ",
    };
    for (const char* head : once) {
        CAPTURE(head);
        const int at = FindLine(log, head);
        CHECK(at > fix);
        CHECK(CountStartingWith(log, head) == (std::string(head) == "milestone: game window " ? 2 : 1));
    }
    const int window = FindLine(log, "milestone: game window ");
    REQUIRE(window > 0);
    CHECK(log[window].find(" client 640x480 class OrvaneStandinWindow") != std::string::npos);
    CHECK(log[window + 1] ==
          "milestone: game window title " + WideToUtf8Text(L"Orvane Stand-in \u2013 Spielfenster \u00C4\u00D6\u00DC \u03A9"));
    CHECK(FindLine(log, "milestone: DirectInput mouse device created (") ==
          FindLine(log, "milestone: DirectInput mouse device created (0"));
    CHECK(log[FindLine(log, "milestone: DirectInput mouse device created (")].find("): engine client initialized") !=
          std::string::npos);

    // The game patches GetCursorPos twice: two lines, the second with the newer bytes.
    const int firstPatch = FindLine(log, "milestone: User32!GetCursorPos patched (game's EasyHook): ");
    const int secondPatch = FindLine(log, "milestone: User32!GetCursorPos patched (game's EasyHook): ", firstPatch + 1);
    REQUIRE(firstPatch > 0);
    REQUIRE(secondPatch > firstPatch);
    CHECK(log[firstPatch] != log[secondPatch]);
    CHECK(log[firstPatch].find("(game's EasyHook): E9 ") != std::string::npos);

    const int named = FindLine(log, "modules: dinput8.dll ");
    REQUIRE(named > 0);
    CHECK(log[named + 3].rfind("modules: d3d9.dll     ", 0) == 0);
    CHECK(log[named + 3].find("(not loaded)") == std::string::npos);
    CHECK(log[named + 6].find("clr.dll") != std::string::npos);
    CHECK(log[named + 7].rfind("modules: ", 0) == 0);  // the snapshot, or its failure line under emulation

    // Nothing keeps this monitor: it ends right after the watch, without the watch line.
    const int done = FindLine(log, "monitor: done");
    CHECK(done > secondPatch);
    CHECK(FindLine(log, "monitor: start-up watch done") == -1);
    CHECK(FindLine(log, "dev: trace") == -1);
}

TEST_CASE("a build that fails verification: no DirectInput milestone, no trace, no fix line") {
    GameRun run;
    RunGame(run, WatchProbe + "[Fix]\r\nEnabled=1\r\n[Dev]\r\nTrace=1\r\n",
            {L"--corrupt-row", L"7", L"--patches-after-log", L"signatures: MISMATCH", L"--frames", L"30",
             L"--frame-after-log", L"29@monitor: done"});
    const auto& log = run.log;
    INFO(Joined(log));
    INFO(run.process.output);

    CHECK(CountStartingWith(log, "signature ok ") == 35);
    CHECK(FindLine(log, "signature FAIL 0x0158EA41 mouse Y InputAxis(MouseY, counts, dt, bGamepad=0)") > 0);
    CHECK(FindLine(log, "signatures: MISMATCH: the fix stays off (fail closed)") > 0);
    CHECK(FindLine(log, "config: Global=") > 0);
    CHECK(FindLine(log, "fix:") == -1);
    CHECK(FindLine(log, "dev: trace") == -1);
    CHECK_FALSE(FileExists(run.File(L"orvane-trace.csv")));
    CHECK(FindLine(log, "milestone: DirectInput") == -1);
    // Milestones that read no game memory still come.
    CHECK(FindLine(log, "milestone: CLR runtime loaded") > 0);
    CHECK(FindLine(log, "milestone: d3d9.dll loaded") > 0);
    CHECK(FindLine(log, "milestone: game window ") > 0);
    CHECK(FindLine(log, "monitor: done") > 0);
}

TEST_CASE("marker key: one marker per press, none while another program has the focus, traced as kind 9" * doctest::test_suite("foreground")) {
    GameRun run;
    // F7 is pressed once, then held for a long time, then pressed while the other window is in front.
    // A press and the pause after it last a second: a monitor slowed down by a loaded machine must see
    // the key down and up again.
    // The fix is off so that the trace holds nothing but the markers. The keys wait until the monitor
    // has logged its fix line, right before it starts polling them.
    RunGame(run, "[Probe]\r\nMonitorSeconds=2\r\n[Fix]\r\nEnabled=0\r\n[Dev]\r\nTrace=1\r\nMarkerKey=F7\r\n",
            {L"--frames", L"30", L"--keys-after-log", L"fix: off", L"--key-hold", L"0x76@3000:1000", L"--key-hold",
             L"0x76@5000:1500", L"--focus-away", L"7000:3000", L"--key", L"0x76@8500", L"--run-ms", L"11000"});
    const auto& log = run.log;
    INFO(Joined(log));
    INFO(run.process.output);

    CHECK(FindLine(log, "dev: trace started (orvane-trace.csv)") > 0);
    CHECK(CountStartingWith(log, "dev: marker") == 2);
    // The marker key keeps the monitor resident: it writes the watch line instead of ending. Which start-up
    // events the 2 s watch saw depends on how fast a loaded machine runs the game's start-up.
    const int watch = FindLine(log, "monitor: start-up watch done (window ");
    REQUIRE(watch > 0);
    CHECK(log[static_cast<size_t>(watch)].find(", InitializeASI yes)") != std::string::npos);
    CHECK(FindLine(log, "monitor: done") == -1);

    TraceCsv trace;
    REQUIRE(ReadTrace(run.File(L"orvane-trace.csv"), trace));
    const std::vector<std::string>& lines = trace.lines;
    REQUIRE(lines.size() == 8);
    CHECK(lines[0] == "# OrvaneRawMouseFix dev trace. Columns: t_ms,kind,a,b,f0..f7");
    for (int i = 1; i < 6; ++i) CHECK(lines[i].rfind("# kind ", 0) == 0);
    REQUIRE(trace.records.size() == 2);
    for (size_t i = 0; i < 2; ++i) {
        const TraceCsvRecord& record = trace.records[i];
        CHECK(record.line == 6 + i);
        CHECK(record.body == "9,0x1,0,0,0,0,0,0,0,0,0");
        REQUIRE(record.time.size() >= 4);
        CHECK(record.time[record.time.size() - 4] == '.');  // milliseconds with three decimals
    }
}

TEST_CASE("trace: a game that exits right after its last frame leaves every pushed record written or counted") {
    GameRun run;
    // Frames unpaced from the moment the fix is in, mouse on both axes: five records a frame (two axis events,
    // GetTweakYaw, the input at camera update, the curve step), far more than the monitor writes while they run.
    constexpr int Frames = 20000;
    constexpr int RecordsPerFrame = 5;
    RunGame(run, "[Fix]\r\nEnabled=1\r\n[Dev]\r\nTrace=1\r\n",
            {L"--frames-after-log", L"fix: installed", L"--mouse-const", L"5,-3", L"--frame-sleep-ms", L"0", L"--frames",
             std::to_wstring(Frames)});
    INFO(Joined(run.log));
    TraceCsv trace;
    REQUIRE(ReadTrace(run.File(L"orvane-trace.csv"), trace));
    uint64_t dropped = 0;
    for (const std::string& line : trace.lines) {
        unsigned long count = 0;
        if (std::sscanf(line.c_str(), "#dropped %lu records", &count) == 1) dropped += count;
    }
    CAPTURE(trace.records.size());
    CAPTURE(dropped);
    CHECK(trace.records.size() + dropped == static_cast<uint64_t>(Frames) * RecordsPerFrame);
    CHECK(TraceRecordsOfKind(trace, 2).size() > 0);
    CHECK(FindLine(run.log, "detach: process exit") > 0);
}
