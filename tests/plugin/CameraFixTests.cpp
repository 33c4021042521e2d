// The raw camera end to end: the real plug-in in the stand-in game, every hook called by the engine
// through its slot and checked for its calling convention. Expected yaw is computed here from the
// results file with the camera's yaw rule written out in the test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CameraFixRun.h"

using namespace camerafix;

namespace {

constexpr double CombatYawPerFrame = 2400.0 / 60.0;  // the stand-in's combat rotation at dt 1/60
constexpr double ChaseFlagFollowOff = 0x1000000;

uint32_t Flags(const Results& r, size_t frame) { return static_cast<uint32_t>(r.At(frame, "chase_flags")); }

}  // namespace

TEST_CASE("raw camera: 1200 frames of mixed mouse motion turn the yaw by exactly counts x units, none lost") {
    GameRun run;
    StartGameFolder(run,
                    "[Fix]\r\nWallStop=0\r\n[AutoCamera]\r\nFollowBehind=0\r\nAvoidWalls=0\r\n"
                    "[Sensitivity]\r\nGlobal=1.3\r\nX=0.85\r\nUseGameSlider=1\r\n");
    // Random sizes and signs, zeros between them, then X only, Y only, both, each followed by stillness.
    std::vector<std::pair<int, int>> script(1200, {0, 0});
    uint32_t seed = 12345;
    auto next = [&seed](int span) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(2 * span + 1)) - span;
    };
    for (int i = 20; i < 900; ++i) {
        if (i % 7 == 3) continue;
        script[i] = {next(i % 11 == 0 ? 120 : 25), i % 5 == 0 ? next(6) : 0};
    }
    for (int i = 900; i < 930; ++i) script[i] = {5, 0};
    for (int i = 960; i < 990; ++i) script[i] = {0, -4};
    for (int i = 1020; i < 1050; ++i) script[i] = {-3, 2};
    REQUIRE(WriteWholeFile(run.File(L"mouse.txt"), MouseScript(script)));
    RunGame(run, {L"--mouse", run.File(L"mouse.txt"), L"--slider", L"1.7", L"--input-script", L"1", L"--auto",
                  L"moving", L"--auto", L"obstruction", L"--frame-sleep-ms", L"4", L"--game-start-ms", L"3000",
                  L"--frames-after-log", L"fix: installed"});
    const Results& r = run.results;
    INFO(run.Log());
    REQUIRE(r.frames.size() == 1200);
    CHECK(r.summary.at("convention_faults") == "0");
    CHECK(FindLine(run.log, "fix: installed: ") >= 0);

    const size_t first = FirstHookedFrame(r);
    REQUIRE(first < 20);
    const FrameTiming time{r.frames};
    YawTracker yaw(1.3 * RotationUnitsPerBaseCount * 0.85 * static_cast<double>(1.7f));
    long long takenSum = 0;
    int mouseFrames = 0, takenFrames = 0, mouseFramesY = 0, takenFramesY = 0;
    for (size_t i = first; i < r.frames.size(); ++i) {
        CAPTURE(i);
        REQUIRE(r.At(i, "camera_updated") == 1);
        const int counts = static_cast<int>(r.At(i, "counts_x"));
        // A taken event leaves aTurn as it was: still 0 after the frame's events.
        const bool taken = counts != 0 && r.At(i, "aturn_events") == 0.0;
        // A frame held back past the camera's live time (a loaded machine held the game thread) may
        // leave its events on the stock path.
        const bool inTime = MouseSurelyTaken(r, i);
        if (i >= 20 && counts != 0) {
            ++mouseFrames;
            takenFrames += taken ? 1 : 0;
            if (inTime) CHECK(taken);
        }
        if (i >= 20 && r.At(i, "counts_y") != 0) {
            const bool takenY = r.At(i, "alookup_events") == 0.0;  // aLookUp left as it was
            ++mouseFramesY;
            takenFramesY += takenY ? 1 : 0;
            if (inTime) CHECK(takenY);
        }
        takenSum += taken ? counts : 0;
        // The camera updates every frame; a frame held back past the re-base time starts it afresh.
        yaw.Update(r, i, taken ? counts : 0, i > first ? RebaseBetween(time, i - 1, i) : Rebase::No);
        // Follow-behind off: the engine's swing never acted between GetTweakYaw and the automatic moves,
        // and bit 24 is back to its earlier value (clear) after the frame.
        CHECK(r.At(i, "kismet_in") == static_cast<double>(std::lrint(r.At(i, "tweak_yaw_out"))));
        CHECK((Flags(r, i) & 0x1000000u) == 0);
        CHECK(r.At(i, "obstruction_yaw_rate") == 0);  // AvoidWalls=0
    }
    MESSAGE(takenFrames << " of " << mouseFrames << " X and " << takenFramesY << " of " << mouseFramesY
                        << " Y mouse frames taken; " << yaw.RebasesAllowed() << " updates could have re-based");
    // Nothing lost: every taken count is in the added yaw or the remainder, unless the frame times allowed
    // a re-base that dropped it.
    const YawModel& model = yaw.Model();
    CHECK(std::fabs(model.added + model.remainder - model.unitsPerCount * static_cast<double>(model.applied)) < 1e-6);
    CHECK(std::fabs(model.remainder) < 1.0);
    if (yaw.RebasesAllowed() == 0) CHECK(model.applied == takenSum);

    // The swing would have acted: long stillness (more than 0.5 s since X input) away from the heading.
    bool swingWouldAct = false;
    for (size_t i = 1060; i < 1200; ++i) swingWouldAct |= r.At(i, "since_x") > 0.5 && r.At(i, "yaw") != 0.0;
    CHECK(swingWouldAct);

    // updateInput: the bits and since-input times of the axes that moved in the last 0.1 s.
    int lastX = -1, lastY = -1;
    int seen[4] = {0, 0, 0, 0};  // neither, X only, Y only, both
    for (size_t i = first; i < r.frames.size(); ++i) {
        CAPTURE(i);
        const bool nativeEvents = r.At(i, "aturn_events") != 0.0 || r.At(i, "alookup_events") != 0.0;
        if (!nativeEvents && r.At(i, "counts_x") != 0) lastX = static_cast<int>(i);
        if (!nativeEvents && r.At(i, "counts_y") != 0) lastY = static_cast<int>(i);
        const uint32_t flags = Flags(r, i);
        CHECK((flags & 0x1u) == 0);  // WallStop off
        if (nativeEvents) continue;  // a late frame's events went the stock way, which may set 0x800
        CHECK((flags & 0x800u) == 0);  // no stick, and the mouse taken: nothing sets 0x800
        auto state = [&](int last) {
            if (last < 0 || time.SurelyBeyond(static_cast<size_t>(last), i, 100.0)) return 0;
            return time.SurelyWithin(static_cast<size_t>(last), i, 100.0) ? 1 : -1;
        };
        const int x = state(lastX), y = state(lastY);
        if (x < 0 || y < 0) continue;
        ++seen[x + 2 * y];
        CHECK(((flags & 0x2u) != 0) == (x == 1));
        CHECK(((flags & 0x4u) != 0) == (y == 1));
        CHECK(((flags & 0x8u) != 0) == (x == 1 || y == 1));
        if (x) CHECK(r.At(i, "since_x") == 0.0);
        else CHECK(r.At(i, "since_x") > 0.0);
        if (y) CHECK(r.At(i, "since_y") == 0.0);
        else CHECK(r.At(i, "since_y") > 0.0);
        if (x || y) CHECK(r.At(i, "since_input") == 0.0);
    }
    for (int kind = 0; kind < 4; ++kind) CHECK_MESSAGE(seen[kind] > 5, "case " << kind << " seen " << seen[kind]);
}

TEST_CASE("raw camera: count rounding, invert X, idle windows, switches and kept flag bits through the engine" * doctest::test_suite("foreground")) {
    GameRun run;
    StartGameFolder(run,
                    "[Fix]\r\nHotkeys=0\r\nWallStop=1\r\n[AutoCamera]\r\nFollowBehind=0\r\nTiltWhileMoving=0\r\n"
                    "ScriptedViews=0\r\n[Sensitivity]\r\nUseGameSlider=0\r\n[Dev]\r\nMarkerKey=0x76\r\n");
    // Raw aTurn deltas and the counts each must give (halves away from zero).
    struct Rounding {
        const char* delta;
        int counts;
    };
    const Rounding rounding[] = {{"0.25", 1},     {"-0.5", -2},      {"0.1", 1},         {"0.05", 0},
                                 {"1.0", 3},      {"0.09375", 1},    {"-0.09375", -1},   {"0.40625", 2},
                                 {"1.34375", 5},  {"-1.34375", -5},  {"0.0", 0},         {"-1.0", -3}};
    std::string deltas;
    std::vector<int> deltaCounts(420, 0);
    std::vector<bool> deltaFrame(420, false);
    int frame = 10;
    for (const Rounding& row : rounding) {
        deltas += std::to_string(frame) + ",x," + row.delta + "\r\n";
        deltaCounts[frame] = row.counts;
        deltaFrame[frame] = true;
        frame += 3;
    }
    REQUIRE(WriteWholeFile(run.File(L"deltas.txt"), deltas));
    std::vector<std::pair<int, int>> script(420, {0, 0});
    for (int i = 50; i < 60; ++i) script[i] = {4, 0};
    script[81] = {10, 0};   // taken, then the camera idles 0.4 s: dropped
    script[101] = {10, 0};  // taken, then the camera idles 0.12 s: applied
    for (int i = 120; i <= 160; ++i) script[i] = {2, 0};  // no camera: live for 0.05 s, then left native
    REQUIRE(WriteWholeFile(run.File(L"mouse.txt"), MouseScript(script)));
    RunGame(run, {L"--mouse", run.File(L"mouse.txt"), L"--mouse-deltas", run.File(L"deltas.txt"), L"--input-bools",
                  L"4", L"--stick-const", L"0.25,0", L"--input-script", L"1", L"--preset-flags", L"0x1018000,0xC0",
                  L"--auto", L"disguise", L"--auto", L"combat", L"--auto", L"initial-rotation", L"--auto", L"kismet",
                  L"--auto", L"obstruction", L"--no-camera-frames", L"81:81", L"--no-camera-frames", L"101:101",
                  L"--no-camera-frames", L"120:160", L"--pause", L"82:400", L"--pause", L"102:120",
                  L"--frame-sleep-ms", L"4", L"--game-start-ms", L"3000", L"--frames-after-log", L"fix: installed",
                  L"--keys-after-log", L"fix: installed", L"--key-hold", L"0x77@4000:1000", L"--key-hold", L"0x76@5500:1000",
                  L"--run-ms", L"12000", L"--frames", L"420"});
    const Results& r = run.results;
    INFO(run.Log());
    REQUIRE(r.frames.size() == 420);
    CHECK(r.summary.at("convention_faults") == "0");
    REQUIRE(FirstHookedFrame(r) == 0);

    // Hotkeys=0: the camera keys are dead, the marker key still works.
    CHECK(FindLine(run.log, "fix: installed: ") >= 0);
    CHECK(FindLine(run.log, "fix: hotkeys") < 0);
    CHECK(CountStartingWith(run.log, "hotkey:") == 0);
    CHECK(CountStartingWith(run.log, "dev: marker") == 1);

    const FrameTiming time{r.frames};
    YawTracker yaw(RotationUnitsPerBaseCount);
    long long pending = 0;
    long lastCamera = -1;
    int nativeAfterWindow = 0, wallStopSeen = 0;
    for (size_t i = 0; i < r.frames.size(); ++i) {
        CAPTURE(i);
        // The stick on aTurn is never taken; a taken mouse event adds nothing to it.
        const double stick = 0.25;
        const bool mouse = r.At(i, "counts_x") != 0 || deltaFrame[i];
        const bool taken = mouse && r.At(i, "aturn_events") == stick;
        if (!mouse) CHECK(r.At(i, "aturn_events") == stick);
        // Events of a frame that surely came while the camera was live are taken (see the case above).
        const bool inTime = MouseSurelyTaken(r, i);
        if ((deltaFrame[i] || (i >= 50 && i < 60)) && inTime) CHECK(taken);
        if (taken) pending += deltaFrame[i] ? deltaCounts[i] : static_cast<int>(r.At(i, "counts_x"));
        if (i >= 120 && i <= 160 && time.SurelyBeyond(119, i, 50.0)) {
            CHECK_FALSE(taken);  // GetTweakYaw 0.05 s or more ago: the stock path
            ++nativeAfterWindow;
        }

        // Flag bits preset before the first frame stay: every hook that hides them puts them back.
        CHECK((Flags(r, i) & 0x1018000u) == 0x1018000u);
        CHECK((static_cast<uint32_t>(r.At(i, "settings_flags")) & 0xC0u) == 0xC0u);
        if (r.At(i, "camera_updated") == 0) continue;

        // A camera idle for longer than the re-base time drops what was pending. In game time the frame
        // times say exactly: the pause before frame 82 (400 ms, no camera in frame 81) re-bases, the 120 ms
        // pause before frame 102 (153 ms since the camera's last update) keeps the count of frame 101.
        Rebase rebase = lastCamera < 0 ? Rebase::No : RebaseBetween(time, static_cast<size_t>(lastCamera), i);
        if (i == 82) CHECK(rebase == Rebase::Yes);
        if (i == 102) CHECK(rebase == Rebase::No);
        lastCamera = static_cast<long>(i);
        // Invert X: the counts turn the other way.
        yaw.Update(r, i, -pending, rebase);
        if (i == 82) CHECK(r.At(i, "tweak_yaw_out") == r.At(i, "tweak_yaw_stock"));
        if (i == 102 && rebase == Rebase::No) CheckYawAdded(r, i, std::trunc(-10 * RotationUnitsPerBaseCount));
        pending = 0;

        // ScriptedViews off: dutching, initial rotation and the Kismet yaw do nothing; combat and the
        // obstruction turn still act (their switches are on).
        CHECK(r.At(i, "dutching") == 0.0);
        CHECK(r.At(i, "initial_rotation") == 0.0);
        CHECK(r.At(i, "kismet_out") == r.At(i, "kismet_in"));
        CHECK(r.At(i, "combat") == doctest::Approx(CombatYawPerFrame).epsilon(1e-6));
        CHECK(r.At(i, "obstruction_yaw_rate") == 1500);
        if (taken) {
            CHECK((Flags(r, i) & 0x1u) != 0);  // WallStop on
            ++wallStopSeen;
        }
    }
    CHECK(nativeAfterWindow > 3);
    CHECK(wallStopSeen > 10);
    CHECK((Flags(r, 5) & 0x1u) == 0);
}

TEST_CASE("installer in the game: rows another plug-in takes after the build check") {
    struct Case {
        std::vector<std::wstring> args;
        const char* fixLine;
        bool hotkeys;
        std::vector<std::string> refused;  // the "found:" lines right after the fix line start so, in this order
    };
    const std::string slot = "found: slot ";
    const Case cases[] = {
        {{L"--prehook-late-slot", L"0x130"},
         "fix: NOT installed: updateInput NOT hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves "
         "hooked, axis accumulate NOT hooked (mouse stays on the stock path), aimer hooked",
         false,
         {slot + "+0x130 updateInput holds 0x"}},
        // Rows 6, 9 and 10: the whole 225-character status reaches the line.
        {{L"--prehook-late-slot", L"0x150", L"--prehook-late-slot", L"0x148", L"--prehook-late-callsite", L"0x57A908"},
         "fix: NOT installed: updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves NOT all "
         "hooked (their switches do nothing), axis accumulate NOT hooked (mouse stays on the stock path), aimer NOT "
         "hooked (aiming stays stock)",
         false,
         {slot + "+0x150 initial rotation holds 0x", slot + "+0x148 axis accumulate (player input) holds 0x",
          "found: the call at 0x0057A908 now leads to 0x"}},
        // Every group failed (rows 1 to 4 and 10; row 9 is then not tried): the longest status, 237 characters.
        {{L"--prehook-late-slot", L"0x130", L"--prehook-late-slot", L"0x13C", L"--prehook-late-slot", L"0x158",
          L"--prehook-late-slot", L"0x140", L"--prehook-late-callsite", L"0x57A908"},
         "fix: NOT installed: updateInput NOT hooked, GetTweakYaw NOT hooked, getNewCurvePosition NOT hooked, automatic "
         "moves NOT all hooked (their switches do nothing), axis accumulate NOT hooked (mouse stays on the stock path), "
         "aimer NOT hooked (aiming stays stock)",
         false,
         {slot + "+0x130 updateInput holds 0x", slot + "+0x13C GetTweakYaw holds 0x",
          slot + "+0x158 getNewCurvePosition holds 0x", slot + "+0x140 disguise dutching holds 0x",
          "found: the call at 0x0057A908 now leads to 0x"}},
    };
    for (const Case& c : cases) {
        GameRun run;
        StartGameFolder(run, "");
        // The last frame waits for the status line ("fix: installed: " or "fix: NOT installed: "), however
        // slowly the monitor got there.
        std::vector<std::wstring> args = {L"--mouse-const", L"3,0", L"--frames", L"60", L"--game-start-ms", L"1500",
                                          L"--frame-sleep-ms", L"4", L"--frame-after-log", L"59@installed: "};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunGame(run, args);
        INFO(run.Log());
        CHECK(FindLine(run.log, "signatures: all match") >= 0);
        const int fix = FindLine(run.log, "fix: ");
        REQUIRE(fix >= 0);
        CHECK(run.log[fix] == c.fixLine);
        // Each refused row says where it leads now: the stand-in's forwarders are code of no module.
        for (size_t i = 0; i < c.refused.size(); ++i) {
            const size_t at = static_cast<size_t>(fix) + 1 + i;
            REQUIRE(at < run.log.size());
            CHECK(run.log[at].rfind(c.refused[i], 0) == 0);
            CHECK(run.log[at].find(", which points into code outside every module") != std::string::npos);
        }
        CHECK(FindLine(run.log, "found: ", fix + 1 + static_cast<int>(c.refused.size())) == -1);
        CHECK((FindLine(run.log, "fix: hotkeys") >= 0) == c.hotkeys);
        // Without the axis hook every mouse event stays on the stock path.
        const Results& r = run.results;
        CHECK(r.summary.at("convention_faults") == "0");
        for (size_t i = 0; i < r.frames.size(); ++i) CHECK(r.At(i, "aturn_events") != 0.0);
    }
}

TEST_CASE("stand-in: a hook that breaks the calling convention fails the run with its own exit code") {
    struct Case {
        const wchar_t* fixture;
        const char* fault;
    };
    const Case cases[] = {
        {L"tests\\fixtures\\OrvaneBadHook1.asi", "chase camera slot +0x13C: esp off by -12 bytes"},
        {L"tests\\fixtures\\OrvaneBadHook2.asi", "player input slot +0x148: ebx changed from 5EB1B1B1 to 00000000"},
        {L"tests\\fixtures\\OrvaneBadHook3.asi", "call site 57A908: esp off by -4 bytes"},
    };
    for (const Case& c : cases) {
        CAPTURE(WideToUtf8Text(c.fixture));
        GameRun run;
        RunGame(run, {L"--asi", BuildFile(c.fixture), L"--mouse-const", L"3,0", L"--frames", L"50"}, 5);
        const Results& r = run.results;
        CHECK(r.summary.at("convention_faults") != "0");
        REQUIRE(!r.faults.empty());
        CHECK(r.faults[0].find(c.fault) != std::string::npos);
        CHECK(r.frames.size() == 1);  // the game stops at the first broken call
        CHECK(run.process.output.find("calling convention broken") != std::string::npos);
    }
}

TEST_CASE("stand-in: an installer that gets the page protections wrong crashes the run, the real plug-in does not") {
    // The host pages carry the reference build's protections (virtual tables read-only, code execute-read).
    struct Case {
        const wchar_t* fixture;
        const char* fault;
    };
    const Case cases[] = {
        // A slot written without VirtualProtect: in the game the table is read-only data.
        {L"tests\\fixtures\\OrvaneBadHook4.asi", "protection fault: "},
        // A call site patched after VirtualProtect(PAGE_READWRITE), and left so: the code page lost execute.
        {L"tests\\fixtures\\OrvaneBadHook5.asi", "protection fault: execute of 0057A"},
    };
    for (const Case& c : cases) {
        CAPTURE(WideToUtf8Text(c.fixture));
        TempFolder folder(L"protection");
        const ProcessResult process = RunStandin({L"--asi", BuildFile(c.fixture), L"--mouse-const", L"3,0", L"--frames",
                                                  L"30", L"--results", folder.File(L"results.csv")});
        INFO(process.output);
        REQUIRE_FINISHED(process);
        CHECK_EXIT(process, 7);
        CHECK(process.output.find(c.fault) != std::string::npos);
        CHECK(!FileExists(folder.File(L"results.csv")));  // the game never got to write its results
    }

    GameRun run;
    StartGameFolder(run, "");
    // The last frame must find every row hooked, however slowly the installer's thread ran.
    RunGame(run, {L"--mouse-const", L"3,0", L"--frames", L"60", L"--game-start-ms", L"1500", L"--frame-sleep-ms", L"4",
                  L"--frame-after-log", L"59@fix: installed: "});
    INFO(run.Log());
    CHECK(FindLine(run.log, "fix: installed: ") >= 0);
    REQUIRE(!run.results.frames.empty());
    CHECK(run.results.At(run.results.frames.size() - 1, "stock_rows") == 0);   // all eleven rows hooked
    CHECK(run.process.output.find("protection fault") == std::string::npos);
}

namespace {

// Runs the plug-in with its hooks in place before the first frame: the game waits for them.
// Returns the first frame with all eleven rows hooked.
size_t RunHooked(GameRun& run, std::vector<std::wstring> args, size_t frames) {
    args.insert(args.end(), {L"--frames", std::to_wstring(frames), L"--wait-for-hooks-ms", L"120000",
                             L"--frame-sleep-ms", L"4"});
    RunGame(run, args);
    INFO(run.Log());
    REQUIRE(run.results.frames.size() == frames);
    CHECK(run.results.summary.at("convention_faults") == "0");
    const size_t first = FirstHookedFrame(run.results);
    REQUIRE(first < 10);
    return first;
}

}  // namespace

TEST_CASE("raw camera: a mouse event is told by its key's index and number, and by its axis") {
    struct Case {
        const char* what;
        std::vector<std::wstring> args;
        bool mouse;   // the events are the mouse's own and must be taken
    };
    const Case cases[] = {
        // A reader that takes the key's number for 0 leaves these on the stock path.
        {"mouse key names with FName number 3", {L"--mouse-name-number", L"3"}, true},
        // A reader that goes by the key name alone, or by the axis alone, takes these.
        {"MouseX bound to aLookUp, MouseY to aTurn", {L"--mouse-keys", L"swapped"}, false},
        // A reader that compares the name index alone takes these.
        {"a key with the mouse name's index and another number", {L"--mouse-keys", L"other-number"}, false},
        {"the same beside numbered mouse names", {L"--mouse-name-number", L"3", L"--mouse-keys", L"other-number"}, false},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        GameRun run;
        StartGameFolder(run, "");
        std::vector<std::wstring> args = {L"--mouse-const", L"3,2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const size_t first = RunHooked(run, args, 40);
        INFO(run.Log());
        const Results& r = run.results;
        const TakenFrames seen = CheckRawYaw(r, first, RotationUnitsPerBaseCount, c.mouse);
        for (size_t i = first; i < r.frames.size(); ++i) {
            CAPTURE(i);
            if (c.mouse) continue;
            // Not the mouse: every event reaches its axis, whatever the camera's state.
            CHECK(r.At(i, "aturn_events") != 0.0);
            CHECK(r.At(i, "alookup_events") != 0.0);
        }
        if (c.mouse) CHECK(seen.liveFrames > 0);
        else CHECK(seen.takenFrames == 0);
    }
}

TEST_CASE("raw camera: the yaw of a count does not depend on the frame time") {
    // Frame times that change from frame to frame: a hook that scaled the counts by the frame time, or by
    // a frame time it assumed, would turn the camera by other amounts here.
    GameRun run;
    StartGameFolder(run, "");
    std::vector<std::pair<int, int>> script(90, {0, 0});
    for (int i = 0; i < 90; ++i) script[i] = {i % 4 == 0 ? 0 : 1 + i % 7, 0};
    REQUIRE(WriteWholeFile(run.File(L"mouse.txt"), MouseScript(script)));
    const size_t first = RunHooked(run, {L"--mouse", run.File(L"mouse.txt"), L"--dt-jitter", L"7:0.6"}, 90);
    INFO(run.Log());
    const Results& r = run.results;
    double shortest = 1.0, longest = 0.0;
    for (size_t i = 0; i < r.frames.size(); ++i) {
        shortest = std::min(shortest, r.At(i, "dt"));
        longest = std::max(longest, r.At(i, "dt"));
    }
    CHECK(shortest < 0.8 / 60.0);
    CHECK(longest > 1.2 / 60.0);
    const TakenFrames seen = CheckRawYaw(r, first, RotationUnitsPerBaseCount);
    CHECK(seen.liveFrames > 0);
}

TEST_CASE("automatic moves: an obstruction function that returns null gets null back") {
    // AvoidWalls=0: the hook clears the result it is given. A hook that writes through a null result
    // faults on the game thread, which ends the run without results.
    GameRun run;
    StartGameFolder(run, "[AutoCamera]\r\nAvoidWalls=0\r\n");
    const size_t first =
        RunHooked(run, {L"--mouse-const", L"1,0", L"--auto", L"obstruction", L"--obstruction-null", L"10:29"}, 40);
    INFO(run.Log());
    const Results& r = run.results;
    for (size_t i = first; i < r.frames.size(); ++i) {
        CAPTURE(i);
        CHECK(r.At(i, "obstruction_yaw_rate") == 0);
        CHECK(r.At(i, "obstruction_pitch_rate") == 0);
    }
}

TEST_CASE("installer in the game: another plug-in that wraps two hooked slots at a stated frame") {
    // Before frame 20 "another plug-in" puts forwarders into the GetTweakYaw and axis slots, which then
    // lead to this plug-in's hooks. A plug-in that restores "its" slots, or whose hooks expect to be
    // called by the engine itself, loses the other plug-in or the mouse here.
    GameRun run;
    StartGameFolder(run, "");
    const size_t first = RunHooked(run,
                                   {L"--mouse-const", L"3,0", L"--prehook-late-slot", L"0x13C", L"--prehook-late-slot",
                                    L"0x148", L"--prehook-late-frame", L"20"},
                                   50);
    INFO(run.Log());
    const Results& r = run.results;
    CHECK(FindLine(run.log, "fix: installed: ") >= 0);
    // One GetTweakYaw and one mouse event per frame from frame 20 on went through the forwarders.
    CHECK(r.summary.at("foreign_forwarder_calls") == "60");
    const TakenFrames seen = CheckRawYaw(r, first, RotationUnitsPerBaseCount);
    CHECK(seen.liveFrames > 0);
}

TEST_CASE("raw camera: nine chase cameras taking turns: each frame's counts turn the camera of that frame, once") {
    // Camera 0 updates in even frames, eight more cameras in turn in odd frames. Every camera has missed a
    // frame in which another one ran, so it starts from the sums before its own frame's events: it turns
    // by exactly its frame's three counts (92 units, no fraction carried), never by counts another camera
    // already applied, and never by none.
    GameRun run;
    StartGameFolder(run, "");
    const size_t first = RunHooked(run, {L"--mouse-const", L"3,0", L"--extra-cameras", L"8"}, 100);
    INFO(run.Log());
    const Results& r = run.results;
    const double whole = std::trunc(3 * RotationUnitsPerBaseCount);
    int checked = 0;
    for (size_t i = first + 2; i < r.frames.size(); ++i) {
        CAPTURE(i);
        const int camera = static_cast<int>(r.At(i, "camera"));
        CHECK(camera == (i % 2 == 0 ? 0 : 2 + static_cast<int>((i / 2) % 8)));
        if (r.At(i, "aturn_events") != 0.0) continue;  // left to the game (a loaded machine held the thread)
        CheckYawAdded(r, i, whole);
        ++checked;
    }
    CHECK(checked > 0);
}

TEST_CASE("raw camera: the aimer and the chase camera in the same frame each get the frame's counts") {
    // The aimer runs first; a plug-in that shares one count baseline between them, or that leaves the
    // chase camera alone in aim frames, turns the chase camera by less here.
    GameRun run;
    StartGameFolder(run, "");
    const size_t first =
        RunHooked(run, {L"--mouse-const", L"3,0", L"--aim-frames", L"20:45", L"--aim-with-camera", L"1"}, 60);
    INFO(run.Log());
    const Results& r = run.results;
    for (size_t i = 20; i <= 45; ++i) {
        CAPTURE(i);
        CHECK(r.At(i, "aim") == 1);
        CHECK(r.At(i, "camera_updated") == 1);
    }
    const TakenFrames seen = CheckRawYaw(r, first, RotationUnitsPerBaseCount);
    CHECK(seen.liveFrames > 0);
}

TEST_CASE("FollowBehind off: every GetTweakYaw of N cameras before every curve step, an aimer between, leaves no bit 24 stuck") {
    for (int cameras : {2, 8, 9, 12}) {
        CAPTURE(cameras);
        GameRun run;
        StartGameFolder(run, "[Fix]\r\nHotkeys=0\r\n[AutoCamera]\r\nFollowBehind=0\r\n");
        RunGame(run, {L"--frames-after-log", L"fix: aim names found", L"--camera-rounds", std::to_wstring(cameras),
                      L"--aim-frames", L"1:29", L"--mouse-const", L"3,-2", L"--frames", L"30"});
        const Results& r = run.results;
        REQUIRE(r.frames.size() == 30);
        REQUIRE(r.summary.count("aimer_updates") == 1);
        CHECK(std::stoi(r.summary.at("aimer_updates")) >= 29);
        for (size_t i = 0; i < r.frames.size(); ++i) {
            CAPTURE(i);
            // Camera 0 after the frame, and the last camera as the engine's own curve step found it: the bit
            // the engine had (clear), never the one GetTweakYaw forced.
            const uint32_t bit24 = static_cast<uint32_t>(ChaseFlagFollowOff);
            CHECK((Flags(r, i) & bit24) == 0);
            CHECK((static_cast<uint32_t>(r.At(i, "chase_flags_seen")) & bit24) == 0);
        }
    }
}

TEST_CASE("raw camera at 60, 30, 20, 15 and 10 fps and through a single long frame: every frame's counts are taken") {
    struct Case {
        const char* fps;
        const wchar_t* hitch;  // frame 20 lasts this long (nullptr: no hitch)
    };
    const Case cases[] = {
        {"60", nullptr}, {"30", nullptr}, {"20", nullptr}, {"15", nullptr}, {"10", nullptr},
        {"60", L"20:0.045"}, {"60", L"20:0.3"}, {"10", L"20:0.3"}, {"60", L"20:2"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.fps));
        CAPTURE(c.hitch != nullptr);
        GameRun run;
        StartGameFolder(run, "[Fix]\r\nHotkeys=0\r\n");
        std::vector<std::wstring> args = {L"--frames-after-log", L"fix: installed", L"--fps",
                                          std::wstring(c.fps, c.fps + std::char_traits<char>::length(c.fps)),
                                          L"--mouse-const", L"6,0", L"--frames", L"40"};
        if (c.hitch != nullptr) args.insert(args.end(), {L"--hitch", c.hitch});
        RunGame(run, args);
        const Results& r = run.results;
        REQUIRE(r.frames.size() == 40);
        // From frame 2 on the camera has run at this rate: a camera that updated after the previous frame's
        // events takes the next frame's, however long that frame is (aTurn keeps no delta).
        for (size_t i = 2; i < r.frames.size(); ++i) {
            CAPTURE(i);
            CHECK(r.At(i, "aturn_events") == 0.0);
        }
    }
}

TEST_CASE("slots and switches on the game clock and the wall clock: every camera gets the counts of the frames it ran") {
    // Camera 0 turns by exactly the counts of the frames it ran in: with 1, 9 or 16 cameras updated in two
    // rounds and an aimer between them, and through an aim of 30 frames (the camera stands still while the
    // aimer runs) with flicks of 50 counts in the frames that start and end it.
    struct Case {
        const char* name;
        int rounds;       // 0: the engine's usual update of camera 0 alone
        bool wall;
    };
    const Case cases[] = {
        {"1 camera, game clock", 1, false},   {"9 cameras, game clock", 9, false},
        {"16 cameras, game clock", 16, false}, {"switch, game clock", 0, false},
        {"9 cameras, wall clock", 9, true},   {"16 cameras, wall clock", 16, true},
        {"switch, wall clock", 0, true},
    };
    constexpr int Frames = 120, AimFirst = 60, AimLast = 89;
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        GameRun run;
        StartGameFolder(run, "[Fix]\r\nHotkeys=0\r\n");
        std::vector<std::pair<int, int>> script(Frames, {3, 0});
        script[AimFirst] = script[AimLast] = script[AimLast + 1] = {50, 0};
        REQUIRE(WriteWholeFile(run.File(L"mouse.txt"), MouseScript(script)));
        std::vector<std::wstring> args = {L"--frames-after-log", L"fix: aim names found", L"--mouse",
                                          run.File(L"mouse.txt"), L"--aim-frames",
                                          std::to_wstring(AimFirst) + L":" + std::to_wstring(AimLast),
                                          L"--frames", std::to_wstring(Frames)};
        if (c.rounds > 0) args.insert(args.end(), {L"--camera-rounds", std::to_wstring(c.rounds)});
        if (c.wall) args.insert(args.end(), {L"--clock", L"wall", L"--frame-sleep-ms", L"16"});
        RunGame(run, args);
        const Results& r = run.results;
        REQUIRE(r.frames.size() == static_cast<size_t>(Frames));
        // Camera 0's turn from frame 2 on against the counts of the frames it ran in (in the usual update
        // it does not run while aiming; in two rounds it runs in every frame).
        long long counts = 0;
        for (size_t i = 2; i < r.frames.size(); ++i) {
            const bool aiming = r.At(i, "aim") == 1;
            if (c.rounds > 0 || !aiming) counts += static_cast<long long>(r.At(i, "counts_x"));
            CAPTURE(i);
            CHECK(r.At(i, "aturn_events") == 0.0);  // taken: the camera or the aimer ran after the last events
        }
        // Within two units: the fraction carried at the end, and one dropped where the camera came back after
        // the aim and started afresh. A count lost or applied twice is worth 30.
        const double turned = r.At(r.frames.size() - 1, "yaw") - r.At(1, "yaw");
        CHECK(std::fabs(turned - counts * RotationUnitsPerBaseCount) < 2.0);
    }
}
