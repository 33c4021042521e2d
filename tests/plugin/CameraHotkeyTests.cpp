// The camera keys and the diagnostics line with real key input under Xvfb, in one long game run: what
// the keys change is read back from the log and from the yaw the engine applied in each frame.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CameraFixRun.h"

using namespace camerafix;

namespace {

constexpr double DiagPeriodSeconds = 5.0;
constexpr double ClockSkewMs = 20.0;  // the monitor's tick count against the log's performance counter
constexpr double LiveWindowMs = 50.0;  // how long after its update the camera counts as live

const char* const HotkeyIni =
    "[Fix]\r\nDiagnostics=1\r\nWallStop=0\r\n[AutoCamera]\r\nCombatFraming=0\r\n[Sensitivity]\r\nGlobal=1.0\r\n"
    "UseGameSlider=0\r\n";

struct DiagLine {
    double ms;
    long long countsX, native;
    unsigned chaseFrames;
    double yaw;
    std::string fix;
};

std::vector<DiagLine> DiagLines(const std::wstring& logPath) {
    std::vector<DiagLine> lines;
    for (const std::string& line : LogLines(logPath)) {
        const size_t at = line.find("diag: 5 s: ");
        if (at == std::string::npos) continue;
        DiagLine d{};
        long long countsY = 0;
        char fix[8] = {};
        const int n = std::sscanf(line.c_str() + at,
                                  "diag: 5 s: counts taken X %lld Y %lld, mouse events left native %lld, chase frames "
                                  "%u, yaw %lf deg, aim frames %*u, aim yaw %*f deg, aim zoom %*f, curve orientation "
                                  "%*f, curve fallbacks %*u, slider %*f, fix %7s",
                                  &d.countsX, &countsY, &d.native, &d.chaseFrames, &d.yaw, fix);
        REQUIRE_MESSAGE(n == 6, line);
        d.ms = LogMilliseconds(line);
        d.fix = fix;
        lines.push_back(d);
    }
    return lines;
}

// Rewrites the INI once the log shows that the plug-in read it at its start, so that ReloadIni (pressed
// many seconds later) finds a new value.
void EditIniAfter(const std::wstring& logPath, const std::wstring& iniPath, std::atomic<bool>& stop,
                  std::atomic<bool>& edited) {
    while (!stop.load()) {
        std::string text;
        if (ReadWholeFile(logPath, text) && text.find("config: Global=1.000 ") != std::string::npos) {
            std::string ini = HotkeyIni;
            ini.replace(ini.find("Global=1.0"), 10, "Global=2.0");
            edited.store(WriteWholeFile(iniPath, ini));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

TEST_CASE("camera keys under real key input, and the five-second diagnostics line" * doctest::test_suite("foreground")) {
    GameRun run;
    StartGameFolder(run, HotkeyIni);
    std::atomic<bool> stop{false}, edited{false};
    std::thread editor(EditIniAfter, run.File(L"orvane-raw-mouse-fix.log"), run.File(L"orvane-raw-mouse-fix.ini"),
                       std::ref(stop), std::ref(edited));
    // The frames start 12 s after the plug-in was loaded, after two silent diagnostics periods however
    // slowly the process started. The keys wait for the first diagnostics line, so the monitor polls
    // them and frames run before, between and after them; their times then shift together. Each press
    // and each pause between two presses lasts a second: a monitor slowed down by a loaded machine
    // must see the key down and up again.
    // The diagnostics line is the monitor's, stepped by real time, and its log times are compared with
    // it: this run keeps the plug-in on the real counter (--clock wall).
    RunGame(run, {L"--clock", L"wall", L"--mouse-const", L"3,0", L"--stick-const", L"0.25,0", L"--auto", L"combat",
                  L"--game-start-after-load-ms", L"12000", L"--keys-after-log", L"diag: 5 s: ", L"--frame-sleep-ms",
                  L"10", L"--run-ms", L"38000",
                  L"--key-hold", L"0x77@12500:1500",                                      // held: one toggle (off)
                  L"--focus-away", L"15000:6000", L"--key-hold", L"0x77@19000:1000",      // another window: ignored
                  L"--key-hold", L"0x77@23000:1000",                                      // on again
                  L"--key-hold", L"0x78@24500:1000", L"--key-hold", L"0x78@26500:1000",   // 0.909, 0.826
                  L"--key-hold", L"0x75@28500:1000",                                      // INI reloaded (edited: 2.0)
                  L"--key-hold", L"0x78@30500:1000", L"--key-hold", L"0x79@30500:1000"});  // both: x1.1
    stop.store(true);
    editor.join();
    INFO(run.Log());
    INFO(run.process.output);
    CHECK(edited.load());
    const std::vector<std::string>& log = run.log;
    // The press meant to be ignored must have found the other window in front (its start-up is slow).
    const size_t away = run.process.output.find("key: 0x77 down", run.process.output.find("focus: second window"));
    REQUIRE(away != std::string::npos);
    REQUIRE_MESSAGE(run.process.output.find("ours: no", away) < run.process.output.find('\n', away),
                    "the focus window was not in front yet when F8 was pressed");

    // ToggleFix: held down toggles once; the press while the other window had the focus did nothing.
    CHECK(CountStartingWith(log, "hotkey: raw camera") == 2);
    const int off = FindLine(log, "hotkey: raw camera OFF (stock stick emulation)");
    const int on = FindLine(log, "hotkey: raw camera ON");
    CHECK(off >= 0);
    CHECK(on > off);
    // Global keys and ReloadIni.
    const int down1 = FindLine(log, "hotkey: Global = 0.909 (until the game closes)");
    const int down2 = FindLine(log, "hotkey: Global = 0.826 (until the game closes)");
    const int reload = FindLine(log, "hotkey: ini reloaded");
    const int both = FindLine(log, "hotkey: Global = 2.200 (until the game closes)");
    CHECK(CountStartingWith(log, "hotkey: Global = ") == 3);
    CHECK(on < down1);
    CHECK(down1 < down2);
    CHECK(down2 < reload);
    CHECK(reload < both);
    // Tones: off low, on high, each Global step down low, the reload high, F9 with F10 high.
    CHECK(run.results.summary["tones"] == "600/70 1200/70 600/70 600/70 1200/70 1200/70");
    const int config = FindLine(log, "config: Global=2.000 ", down2);
    CHECK(config > down2);
    CHECK(config < reload);

    // The frames: raw camera on, off, on again; the sensitivity as the keys set it.
    const Results& r = run.results;
    CHECK(r.summary.at("convention_faults") == "0");
    std::vector<double> globals;  // successive sensitivity plateaus seen in the added yaw
    int offFrames = 0, late = 0;
    std::vector<size_t> mixedFrames, changes;  // frames of either kind, and where the state changed
    char state = '?';
    std::string states;
    for (size_t i = 0; i < r.frames.size(); ++i) {
        // Rows read as hooked at a frame's end may have gone in during it: judge a frame once every row
        // was in before the frame before it began.
        if (i < 2 || r.At(i - 2, "stock_rows") != 0) continue;
        const bool taken = r.At(i, "aturn_events") == 0.25;  // the stick stays, the mouse left
        const bool combatOff = r.At(i, "combat") == 0.0;
        const bool wallBitCleared = (static_cast<uint32_t>(r.At(i, "chase_flags")) & 0x800u) == 0;
        // The camera is live for 0.05 s after its update: a frame whose mouse event may have come later
        // than that (a loaded machine held the game thread) leaves the mouse on the stock path, raw
        // camera on or not. Only a frame that ended 0.05 s or more after the one before the last can.
        const bool mayBeLate = i >= 2 && r.At(i, "time_ms") - r.At(i - 2, "time_ms") >= LiveWindowMs;
        if (!taken && combatOff && wallBitCleared && mayBeLate) {
            ++late;
            continue;
        }
        if (taken != combatOff || taken != wallBitCleared) {
            mixedFrames.push_back(i);  // a toggle between two hooks of one frame, or the frame after it
            continue;
        }
        const char now = taken ? 'R' : 'S';
        if (now != state) {
            states += now;
            changes.push_back(i);
        }
        state = now;
        if (!taken) {
            ++offFrames;
            continue;
        }
        const double added = r.At(i, "tweak_yaw_out") - r.At(i, "tweak_yaw_stock");
        const double global = added / (3.0 * RotationUnitsPerBaseCount);
        if (globals.empty() || std::fabs(globals.back() - global) > 0.03) globals.push_back(global);
    }
    CHECK(states == "RSR");
    CHECK(offFrames > 20);
    // A toggle lands between two hooks of one frame in some interleavings; switched on, the next
    // frame's mouse event may also come before the camera is live again: at most two mixed frames for
    // each toggle, whatever the timing. Mixed frames away from a toggle are named for whoever looks next.
    CHECK(mixedFrames.size() <= 2 * (states.size() - 1));
    for (size_t frame : mixedFrames) {
        bool nearChange = false;
        for (size_t change : changes) nearChange = nearChange || (change > frame && change - frame <= 3);
        if (!nearChange) MESSAGE("frame " << frame << " mixes raw and stock away from a toggle");
    }
    MESSAGE(late << " frames came too late for a live camera");
    const double expected[] = {1.0, 0.9090909, 0.8264463, 2.0, 2.2};
    REQUIRE_MESSAGE(globals.size() == 5, globals.size());
    for (int i = 0; i < 5; ++i) CHECK(globals[i] == doctest::Approx(expected[i]).epsilon(0.015));

    // Diagnostics: lines only for periods in which something happened, each with its own differences.
    const std::vector<DiagLine> diag = DiagLines(run.File(L"orvane-raw-mouse-fix.log"));
    REQUIRE(diag.size() >= 3);
    const int startedAt = FindLine(log, "monitor: started");
    REQUIRE(startedAt >= 0);
    unsigned chaseSum = 0;
    bool sawOff = false, sawOn = false;
    for (size_t i = 0; i < diag.size(); ++i) {
        CAPTURE(i);
        CHECK((diag[i].chaseFrames > 0 || diag[i].native > 0));
        // A step comes when five seconds have passed since the last one, at the end of a monitor pass: a
        // loaded machine can make a pass late, never early.
        if (i > 0) CHECK(diag[i].ms - diag[i - 1].ms > 1000.0 * DiagPeriodSeconds - ClockSkewMs);
        chaseSum += diag[i].chaseFrames;
        if (diag[i].fix == "off") {
            sawOff = true;
            CHECK(diag[i].native > 0);  // the mouse stays on the stock path while off
        } else {
            CHECK(diag[i].fix == "on");
            if (diag[i].chaseFrames > 50) CHECK(diag[i].countsX > 0);
            sawOn = true;
        }
    }
    CHECK(sawOff);
    CHECK(sawOn);
    unsigned cameraFrames = 0;
    for (const auto& frame : r.frames) cameraFrames += frame.at("camera_updated") != 0 ? 1 : 0;
    CHECK(chaseSum <= cameraFrames);  // differences, not running totals
    // The frames began 12 s into the run: the silent periods before them wrote nothing.
    CHECK(diag.front().ms > 10000.0);
}
