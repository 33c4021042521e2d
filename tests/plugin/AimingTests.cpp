// Aiming with the raw mouse, end to end: the real plug-in in the stand-in game, the game's script
// executor calling the aimer's "Update" through the two redirected call instructions. Every expected
// value is computed here again from what the results file and the trace show of each aim frame.
#include <doctest/doctest.h>

#include "PluginLog.h"
#include "FrameTiming.h"
#include "StandinResults.h"
#include "StandinRun.h"
#include "TextLines.h"
#include "TraceCsv.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double AimIdleMs = 250.0;  // an aimer unseen this long starts again from the current counts
constexpr double LiveMs = 50.0;       // mouse events are taken while an aimer or camera ran this recently

// The frame's mouse events surely came while the aimer of the frame before was live, so the plug-in took
// them: the frame ended less than 0.05 s after the one before the last. A later frame (a loaded machine
// held the game thread) may leave them on the stock path.
bool EventsSurelyTaken(const FrameTiming& time, size_t frame) {
    return frame >= 2 && time.SurelyWithin(frame - 1, frame, LiveMs);
}

// ---------------------------------------------------------------------------------------------
// One game run and what it leaves behind.

using TraceLine = TraceCsvRecord;
using Row = StandinRow;

struct GameRun : StandinGame {
    GameRun() : StandinGame(L"aiming") {}
    std::map<std::string, std::string> summary;
    std::vector<Row> frames;
    std::vector<TraceLine> aimTrace;  // kind-5 records, in the order pushed
};

// The start-up events nobody here needs are switched off; the frames start once the names are known.
void RunGame(GameRun& run, const std::string& ini, std::vector<std::wstring> args, bool quiet = true) {
    REQUIRE(run.InstallPlugin("[Dev]\r\nTrace=1\r\n" + ini));
    args.insert(args.begin(), {L"--verbose", L"--results", run.File(L"results.csv")});
    if (quiet) {
        const std::vector<std::wstring> quietStartup = QuietStartupOptions();
        args.insert(args.end(), quietStartup.begin(), quietStartup.end());
    }
    run.Play(args);
    REQUIRE_EXIT(run.process, 0);
    StandinResults results;
    REQUIRE(ReadStandinResults(run.File(L"results.csv"), results));
    run.summary = results.summary;
    run.frames = results.frames;
    TraceCsv trace;
    REQUIRE(ReadTrace(run.File(L"orvane-trace.csv"), trace));
    run.aimTrace = TraceRecordsOfKind(trace, 5);
}

// A results cell that holds a float, as that float (the file prints it with 9 digits).
double F(const Row& row, const char* column) { return static_cast<float>(row.at(column)); }

bool IsAimFrame(const Row& row) { return row.at("aim_path") != 0; }

// The aim computations a run traced (per-run records, a & 0x1), each with the frame it belongs to:
// counted back from the last one, since the hook only starts once the monitor has found the names.
// frames lists the aim frames that reach the computation, in order.
std::vector<std::pair<int, TraceLine>> AlignRuns(const std::vector<TraceLine>& trace, const std::vector<int>& frames) {
    std::vector<TraceLine> runs;
    for (const TraceLine& r : trace)
        if (r.a & 0x1) runs.push_back(r);
    std::vector<std::pair<int, TraceLine>> aligned;
    if (runs.size() > frames.size()) return aligned;
    const size_t skip = frames.size() - runs.size();
    for (size_t i = 0; i < runs.size(); ++i) aligned.push_back({frames[skip + i], runs[i]});
    return aligned;
}

// The detail record that follows each per-run record with Y counts, by per-run record number.
std::vector<const TraceLine*> DetailsOf(const std::vector<TraceLine>& trace) {
    std::vector<const TraceLine*> details;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (!(trace[i].a & 0x1)) continue;
        const bool next = i + 1 < trace.size() && (trace[i + 1].a & 0x8);
        details.push_back(next ? &trace[i + 1] : nullptr);
    }
    return details;
}

// ---------------------------------------------------------------------------------------------
// The aiming rules, computed independently of the plug-in.

struct AimSettings {
    double global = 1.0, aimX = 0.7, aimY = 0.7, aimZoomed = 1.0;
    bool zoomMatch = true;
    double slider = 1.0;  // the game's slider (UseGameSlider on)
    double factorX = 1.0, factorY = 1.0;  // the player input's aim factors
    double invertX = 1.0, invertY = 1.0;
};

constexpr double DegreesToUnits = 182.04444444444445;
constexpr double ScriptUnitsPerRateSecond = 182.041666;
constexpr double HalfDegree = 0.008726646259971648;
constexpr double YawRate = 90.0;     // the stand-in aimer's
constexpr double PitchScale = 2.0;
constexpr double PitchMin = -30.0, PitchMax = 30.0;
const double FrameTime = static_cast<float>(1.0 / 60.0);

struct AimModel {
    AimSettings s;
    double remainder = 0.0;
    double remembered = 0.0;  // a new aimer slot starts with 0
    double lastRatio = 1.0;
    double lastWhole = 0.0;  // of the latest frame: the script turns by it at its next run

    double Degrees(double aim, double factor) const { return s.global * 0.169 * aim * (s.slider * factor); }

    double Ratio(const Row& row) {
        const double fov = F(row, "aim_fov");
        const double remote = F(row, "aim_remote_fov");
        const bool zoomed = row.at("aim_zoomed") != 0;
        const bool valid = fov > 1.0 && fov < 170.0;
        if (remote > 1.0 && remote < 170.0) remembered = remote;
        else if (!zoomed && valid) remembered = fov;
        double ratio = 1.0;
        if (s.zoomMatch && valid && remembered > fov) ratio = std::tan(fov * HalfDegree) / std::tan(remembered * HalfDegree);
        if (zoomed) ratio *= s.aimZoomed;
        return lastRatio = ratio;
    }
};

// What one aim frame must look like, given the counts the hook took (from its trace record).
struct FrameCheck {
    double whole = 0.0;
    double units = 0.0;
};

struct AimExpectation {
    FrameCheck check;
    double input = 0.0;
    double pitch = 0.0;
    bool Seen(const Row& row) const { return F(row, "aim_input_after") == input && F(row, "aim_pitch_after") == pitch; }
};

AimExpectation ExpectAimFrame(AimModel& model, const Row& row, const TraceLine& record) {
    const double dX = record.f[1], dY = record.f[2];
    const double ratio = model.Ratio(row);
    FrameCheck out;
    const double before = F(row, "aim_input_before");
    double expectedInput = before;
    model.lastWhole = 0.0;
    if (dX != 0) {
        out.units = model.s.invertX * (model.Degrees(model.s.aimX, model.s.factorX) * dX * ratio * DegreesToUnits);
        const double total = out.units + model.remainder;
        out.whole = std::trunc(total);
        model.remainder = total - out.whole;
        model.lastWhole = out.whole;
        if (out.whole != 0) {
            const double m = YawRate * FrameTime * ScriptUnitsPerRateSecond;
            double n = before * m + out.whole;
            if (before == 0.0) n += out.whole > 0 ? 0.5 : -0.5;
            expectedInput = static_cast<float>(n / m);
        }
    }
    double expectedPitch = F(row, "aim_pitch_before");
    if (dY != 0) {
        const double v =
            expectedPitch + model.Degrees(model.s.aimY, model.s.factorY) * dY * ratio * model.s.invertY / PitchScale;
        expectedPitch = static_cast<float>(v < PitchMin ? PitchMin : (v > PitchMax ? PitchMax : v));
    }
    return AimExpectation{out, expectedInput, expectedPitch};
}

FrameCheck CheckAimFrame(AimModel& model, const Row& row, const TraceLine& record) {
    const AimExpectation expected = ExpectAimFrame(model, row, record);
    CHECK(F(row, "aim_input_after") == expected.input);
    CHECK(F(row, "aim_pitch_after") == expected.pitch);
    // The record shows the same values (six digits).
    CHECK(record.f[4] == doctest::Approx(F(row, "aim_input_before")).epsilon(1e-5));
    CHECK(record.f[5] == doctest::Approx(F(row, "aim_input_after")).epsilon(1e-5));
    CHECK(record.f[7] == doctest::Approx(F(row, "aim_pitch_after")).epsilon(1e-5));
    return expected.check;
}

// One aim frame against every state the aimer may be in. After a gap the frame times cannot prove
// shorter than the idle limit, the aimer may have started afresh (no remainder, no remembered view).
// The outcomes that fit the frame are carried on; when none fits, the first one's checks say why.
FrameCheck FollowAimFrame(std::vector<AimModel>& models, bool mayHaveRestarted, const Row& row,
                          const TraceLine& record) {
    if (mayHaveRestarted) {
        const size_t kept = models.size();
        for (size_t k = 0; k < kept; ++k) {
            AimModel fresh = models[k];
            fresh.remainder = 0.0;
            fresh.remembered = 0.0;
            models.push_back(fresh);
        }
    }
    std::vector<AimModel> fitting;
    size_t firstFit = models.size();
    for (size_t k = 0; k < models.size(); ++k) {
        AimModel tried = models[k];
        if (!ExpectAimFrame(tried, row, record).Seen(row)) continue;
        if (fitting.empty()) firstFit = k;
        bool same = false;  // outcomes that have come together again are followed once
        for (const AimModel& f : fitting) same = same || (f.remainder == tried.remainder && f.remembered == tried.remembered);
        if (!same) fitting.push_back(tried);
    }
    if (fitting.empty()) {
        models.resize(1);
        return CheckAimFrame(models.front(), row, record);
    }
    AimModel checked = models[firstFit];
    const FrameCheck check = CheckAimFrame(checked, row, record);  // passes; checks the record's values too
    models.swap(fitting);
    return check;
}

}  // namespace

TEST_CASE("aiming: through either call site, ZB and DLC1 aimers turn and pitch by the counts, zoom included") {
    // 195 aim frames: small counts that need the remainder, large ones both ways, Y driven to both limits.
    const int cycle[] = {1, 0, 2, -1, 9, 25, -13, 1, 1, 1, 0, 0, -40, 3};
    std::vector<std::pair<int, int>> counts;
    for (int i = 0; i < 200; ++i) counts.push_back({cycle[i % 14], i < 60 ? 12 : (i < 140 ? -40 : (i % 3) - 1)});
    // Unzoomed 70; zoomed 30; a usable remote view 55; a remote view at +0xC8 only (not usable);
    // unzoomed 60; unzoomed beside a remote view of 40; zoomed 20 with that remote view gone.
    const std::vector<std::wstring> views = {L"--aim-view", L"0:0:70:0",  L"--aim-view", L"50:1:30:0",
                                             L"--aim-view", L"80:1:30:55", L"--aim-view", L"100:1:25:80:split",
                                             L"--aim-view", L"120:0:60:0", L"--aim-view", L"150:0:60:40",
                                             L"--aim-view", L"170:1:20:0"};
    struct Case {
        const char* what;
        const wchar_t* aimClass;
        const wchar_t* path;
        double pathColumn;
        unsigned long variant;
        std::string ini;
        AimSettings settings;
        std::vector<std::wstring> extra;
    };
    AimSettings zb;
    zb.aimZoomed = 1.5;
    AimSettings dlc1;
    dlc1.global = 1.2;
    dlc1.aimX = 1.3;
    dlc1.aimY = 0.4;
    dlc1.zoomMatch = false;
    dlc1.aimZoomed = 0.5;
    dlc1.slider = 2.5;
    dlc1.factorX = 1.5;
    dlc1.factorY = 0.75;
    dlc1.invertX = dlc1.invertY = -1.0;
    const Case cases[] = {
        {"ZB aimer, script call", L"zb", L"call", 2, 0, "[Sensitivity]\r\nAimZoomed=1.5\r\n", zb, {}},
        {"DLC1 aimer, event, ZoomMatch off, slider, aim factors and both inverts", L"dlc1", L"event", 1, 2,
         "[Sensitivity]\r\nGlobal=1.2\r\nAimX=1.3\r\nAimY=0.4\r\nZoomMatch=0\r\nAimZoomed=0.5\r\n", dlc1,
         {L"--slider", L"2.5", L"--aim-factors", L"1.5,0.75", L"--input-bools", L"6"}},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        CAPTURE(what);
        GameRun run;
        REQUIRE(WriteWholeFile(run.File(L"mouse.txt"), MouseScript(counts)));
        std::vector<std::wstring> args = {L"--mouse", run.File(L"mouse.txt"), L"--aim-frames", L"5:199", L"--aim-class",
                                          c.aimClass, L"--aim-path", c.path, L"--game-start-ms", L"2000",
                                          L"--frames-after-log", L"fix: aim names found", L"--frame-times", L"1"};
        args.insert(args.end(), views.begin(), views.end());
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunGame(run, c.ini, args);
        INFO(Joined(run.log));
        REQUIRE(run.frames.size() == 200);

        // One hook run per aim frame: a per-run record, then a detail record when Y counts came.
        for (const TraceLine& r : run.aimTrace) CHECK((r.a & 0x2) == c.variant);
        CHECK(run.summary["aimer_updates"] == "195");   // one Update per aim frame: one call site only
        std::vector<int> aimFrames;
        for (int i = 5; i < 200; ++i) aimFrames.push_back(i);
        const auto aligned = AlignRuns(run.aimTrace, aimFrames);
        const auto details = DetailsOf(run.aimTrace);
        REQUIRE(aligned.size() == details.size());
        REQUIRE(!aligned.empty());
        REQUIRE(aligned.front().first < 40);   // the names were known before the first view change

        const FrameTiming time{run.frames};
        std::vector<AimModel> outcomes(1);
        outcomes.front().s = c.settings;
        int previous = -1;
        double wholes = 0.0, units = 0.0;
        bool scriptSawOnlyTheHook = true;
        int atMax = 0, atMin = 0;
        for (size_t k = 0; k < aligned.size(); ++k) {
            const int i = aligned[k].first;
            const TraceLine& record = aligned[k].second;
            const Row& row = run.frames[static_cast<size_t>(i)];
            CAPTURE(i);
            REQUIRE(IsAimFrame(row));
            CHECK(row.at("aim_path") == c.pathColumn);
            CHECK(record.a == (c.variant | 0x1));
            CHECK(record.f[0] == doctest::Approx(FrameTime).epsilon(1e-5));
            const bool mayHaveRestarted =
                previous >= 0 && !time.SurelyWithin(static_cast<size_t>(previous), static_cast<size_t>(i), AimIdleMs);
            previous = i;
            const FrameCheck check = FollowAimFrame(outcomes, mayHaveRestarted, row, record);
            const AimModel& model = outcomes.front();
            units += check.units;
            wholes += check.whole;
            CHECK((details[k] != nullptr) == (record.f[2] != 0));
            if (details[k] != nullptr) {
                const TraceLine& detail = *details[k];
                CHECK(detail.a == (c.variant | 0x8));
                CHECK(detail.f[0] == PitchScale);
                CHECK(detail.f[1] == doctest::Approx(model.lastRatio).epsilon(1e-5));
                CHECK(detail.f[2] == doctest::Approx(F(row, "aim_fov")).epsilon(1e-5));
                CHECK(detail.f[3] == doctest::Approx(model.remembered).epsilon(1e-5));
            }
            atMax += F(row, "aim_pitch_after") == PitchMax;
            atMin += F(row, "aim_pitch_after") == PitchMin;
            // The script turns the aim by the whole units at its next run (from a zero input: exactly).
            scriptSawOnlyTheHook = scriptSawOnlyTheHook && F(row, "aim_input_before") == 0.0;
            if (i + 1 < 200 && F(row, "aim_input_before") == 0.0)
                CHECK(run.frames[static_cast<size_t>(i) + 1].at("aim_yaw") - row.at("aim_yaw") == check.whole);
        }
        CHECK(atMax > 0);
        CHECK(atMin > 0);
        // Nothing lost over the script: the whole units written add up to the counts' units, short of
        // less than one unit (the remainder), and the script turned the aim by exactly those.
        const AimModel& model = outcomes.front();
        CHECK(std::fabs(wholes - units) < 1.0);
        CHECK(std::fabs(wholes) > 1000.0);
        const size_t first = static_cast<size_t>(aligned.front().first);
        if (scriptSawOnlyTheHook)
            CHECK(run.frames.back().at("aim_yaw") - run.frames[first].at("aim_yaw") == wholes - model.lastWhole);
    }
}

TEST_CASE("aiming: names found slice by slice; decoy names and classes, and takedowns, are left as the host runs them") {
    GameRun run;
    std::vector<std::pair<int, int>> counts;
    for (int i = 0; i < 170; ++i) counts.push_back({9, i % 2 ? -4 : 4});   // the pitch wanders, never to a limit
    REQUIRE(WriteWholeFile(run.File(L"mouse.txt"), MouseScript(counts)));
    // Frames: 10..29 ZB aimer, 30..59 decoys (numbered class, "update", class "ZBHIJACKAIMER"),
    // 60..69 DLC1 aimer, 70..79 takedown before its name is in the table, 80 the name arrives,
    // 100..149 takedown callers (class, function, chain of four, chain of five, case decoy),
    // 150..159 a DLC1 takedown, 160..169 the ZB aimer again. The monitor reads the name table a slice
    // a pass: the frames wait for its third pass, and frame 100 for the pass that found the late name.
    RunGame(run, "",
            {L"--mouse", run.File(L"mouse.txt"), L"--frames-after-log", L"fix: aim names found: DLC1HijackAimer=",
             L"--frame-after-log", L"100@fix: aim names found: ZBMovementType_Tobrin_Takedown=", L"--aim-path", L"call",
             L"--aim-scenarios", L"--aim-name-at", L"Update=49999", L"--aim-name-at", L"ZBHijackAimer=50000",
             L"--aim-name-at", L"DLC1HijackAimer=100000", L"--aim-name-late", L"ZBMovementType_Tobrin_Takedown@80",
             L"--aim-frames", L"10:69", L"--takedown-frames", L"70:79", L"--takedown-frames", L"100:159",
             L"--aim-frames", L"160:169", L"--aim-target", L"zb", L"--aim-target", L"numbered-class@30:39",
             L"--aim-target", L"case-function@40:49", L"--aim-target", L"case-class@50:59", L"--aim-target",
             L"dlc1@60:69", L"--aim-target", L"dlc1@150:159", L"--takedown-caller", L"function@110:119",
             L"--takedown-caller", L"chain4@120:129", L"--takedown-caller", L"chain5@130:139", L"--takedown-caller",
             L"case-decoy@140:149", L"--takedown-caller", L"chain4@150:159", L"--frame-times", L"1"});
    INFO(Joined(run.log));
    REQUIRE(run.frames.size() == 170);

    // Each call reads 50000 entries: 49999 in the first call, 50000 in the second, 100000 in the
    // third; the late name in the first call after it joined the table. Each is logged once.
    const std::string marker = "game: aim name added to the name table at index ";
    const size_t at = run.process.output.find(marker);
    REQUIRE(at != std::string::npos);
    const long late = std::atol(run.process.output.c_str() + at + marker.size());
    std::vector<std::string> found;
    for (const std::string& line : run.log)
        if (line.rfind("fix: aim names found: ", 0) == 0) found.push_back(line.substr(22));
    const std::vector<std::string> expected = {"Update=49999", "ZBHijackAimer=50000", "DLC1HijackAimer=100000",
                                               "ZBMovementType_Tobrin_Takedown=" + std::to_string(late)};
    CHECK(found == expected);

    struct Range {
        const char* what;
        int first, last;
        bool hookActs;
    };
    const Range ranges[] = {
        {"ZB aimer", 10, 29, true},
        {"\"Update\" of a ZBHijackAimer class numbered 1", 30, 39, false},
        {"\"update\" of ZBHijackAimer", 40, 49, false},
        {"\"Update\" of class ZBHIJACKAIMER", 50, 59, false},
        {"DLC1 aimer", 60, 69, true},
        {"takedown class calls, its name not yet known", 70, 79, true},
        {"takedown class calls", 100, 109, false},
        {"a function of the takedown class calls", 110, 119, false},
        {"takedown class 4th in the caller's Outer chain", 120, 129, false},
        {"takedown class 5th in the caller's Outer chain", 130, 139, true},
        {"a function of class zbmovementtype_tobrin_takedown calls", 140, 149, true},
        {"DLC1 aimer, takedown 4th in the chain", 150, 159, false},
        {"ZB aimer again", 160, 169, true},
    };
    const FrameTiming time{run.frames};
    int judged = 0;
    for (const Range& r : ranges) {
        CAPTURE(r.what);
        for (int i = r.first; i <= r.last; ++i) {
            CAPTURE(i);
            const Row& row = run.frames[static_cast<size_t>(i)];
            REQUIRE(row.at("aim_path") == 2);
            const bool yawWritten = F(row, "aim_input_after") != F(row, "aim_input_before");
            const bool pitchWritten = F(row, "aim_pitch_after") != F(row, "aim_pitch_before");
            if (!r.hookActs) {
                CHECK_FALSE(yawWritten);
                CHECK_FALSE(pitchWritten);
                continue;
            }
            // An aimer idle for 0.25 s or more starts from the current counts (the first frame of each
            // range), and a frame a loaded machine held back past the live window leaves its events on
            // the stock path. Only a frame whose events were surely taken must apply them.
            if (i == r.first || !EventsSurelyTaken(time, static_cast<size_t>(i))) continue;
            ++judged;
            CHECK(yawWritten);
            CHECK(pitchWritten);
        }
    }
    CHECK(judged > 0);

    int zbTakedowns = 0, dlc1Takedowns = 0;
    for (const TraceLine& record : run.aimTrace) {
        zbTakedowns += record.a == 0x4;
        dlc1Takedowns += record.a == 0x6;
        if (record.a & 0x4) {
            for (double f : record.f) CHECK(f == 0.0);
        }
    }
    CHECK(zbTakedowns == 30);
    CHECK(dlc1Takedowns == 10);
}

TEST_CASE("aiming: switched off in the settings or by the hotkey, the hook leaves every aim frame alone" * doctest::test_suite("foreground")) {
    struct Case {
        const char* what;
        std::string ini;
        std::vector<std::wstring> args;
        const char* logLine;
        bool quietStartup;  // no window or start-up events: only the key case needs the window's focus
    };
    const Case cases[] = {
        // The frames start once the monitor has found the aimer's names: from then on the hook could act,
        // and the settings it acts on are logged, however slowly the monitor got there.
        {"[Fix] RawAim=0", "[Fix]\r\nRawAim=0\r\n", {L"--frames-after-log", L"fix: aim names found"},
         "config: DirectCamera=1 RawPitch=1 RawAim=0", true},
        {"[Fix] DirectCamera=0", "[Fix]\r\nDirectCamera=0\r\n", {L"--frames-after-log", L"fix: aim names found"},
         "config: DirectCamera=0", true},
        // The key goes out once the monitor polls the hotkeys, after the window (a late window delays it
        // too), and is held long enough for a monitor slowed down by the emulation to see it; the frames
        // start only once the plug-in has switched the raw camera off.
        {"raw camera toggled off (F8)", "", {L"--window-delay-ms", L"0", L"--keys-after-log", L"fix: hotkeys",
                                             L"--key-hold", L"0x77@300:3000", L"--clr-delay-ms", L"-1", L"--di-delay-ms",
                                             L"-1", L"--frames-after-log", L"hotkey: raw camera OFF"},
         "hotkey: raw camera OFF", false},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        CAPTURE(what);
        GameRun run;
        std::vector<std::wstring> args = {L"--mouse-const", L"7,3", L"--frames", L"40", L"--aim-frames", L"5:39",
                                          L"--game-start-ms", L"6000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunGame(run, c.ini, args, c.quietStartup);
        INFO(Joined(run.log));
        CHECK(FindLine(run.log, c.logLine) >= 0);
        CHECK(run.aimTrace.empty());
        REQUIRE(run.frames.size() == 40);
        for (size_t i = 5; i < run.frames.size(); ++i) {
            CAPTURE(i);
            const Row& row = run.frames[i];
            CHECK(F(row, "aim_input_after") == F(row, "aim_input_before"));
            CHECK(F(row, "aim_pitch_after") == F(row, "aim_pitch_before"));
        }
        // The stock aim path then has the mouse: the stock script turned the aim.
        CHECK(run.frames.back().at("aim_yaw") != run.frames[5].at("aim_yaw"));
    }
}

TEST_CASE("aiming: a frame time outside (0, 0.5) or a missing +0x74, +0x88 or Locals keeps the counts pending; 0.25 s drops them") {
    GameRun run;
    // 100 frames for the monitor to find the names; then single-frame gates at 120, 130, 140, 150, 160,
    // 170, a frame time just inside at 125, and a long gate 180..299.
    RunGame(run, "",
            {L"--mouse-const", L"6,3", L"--frames", L"320", L"--aim-frames", L"5:319", L"--aim-path", L"event",
             L"--frame-sleep-ms", L"4", L"--game-start-ms", L"2000", L"--frames-after-log", L"fix: aim names found",
             L"--aim-dt", L"0@120:120", L"--aim-dt", L"0.49@125:125", L"--aim-dt", L"0.5@130:130", L"--aim-dt", L"0.6@140:140", L"--aim-null", L"owner@150:150",
             L"--aim-null", L"limits@160:160", L"--aim-null", L"locals@170:170", L"--aim-null", L"locals@180:299",
             L"--frame-times", L"1"});
    INFO(Joined(run.log));
    REQUIRE(run.frames.size() == 320);
    const FrameTiming time{run.frames};
    auto gated = [](int i) { return (i >= 120 && i <= 170 && i % 10 == 0) || (i >= 180 && i <= 299); };

    std::vector<int> computed;
    for (int i = 5; i < 320; ++i) {
        const Row& row = run.frames[static_cast<size_t>(i)];
        if (!gated(i)) {
            computed.push_back(i);
            continue;
        }
        CAPTURE(i);
        CHECK(F(row, "aim_input_after") == F(row, "aim_input_before"));
        CHECK(F(row, "aim_pitch_after") == F(row, "aim_pitch_before"));
    }
    const auto aligned = AlignRuns(run.aimTrace, computed);
    REQUIRE(!aligned.empty());
    REQUIRE(aligned.front().first < 110);
    for (const auto& entry : aligned) {
        const int i = entry.first;
        const TraceLine& record = entry.second;
        CAPTURE(i);
        CHECK(record.a == 0x1);
        // The values the hook saw are the results' values of this very frame.
        CHECK(record.f[6] == doctest::Approx(F(run.frames[static_cast<size_t>(i)], "aim_pitch_before")).epsilon(1e-5));
        if (i == 125) CHECK(record.f[0] == doctest::Approx(0.49).epsilon(1e-5));
        if (i == 121 || i == 131 || i == 141 || i == 151 || i == 161 || i == 171) {
            // The gated frame's counts waited for this one. That is certain when both frames' events were
            // surely taken and the aimer surely ran within 0.25 s; on a loaded machine either frame's
            // events may have gone the stock way, or the aimer may have started afresh.
            const size_t at = static_cast<size_t>(i);
            const bool certain = EventsSurelyTaken(time, at - 1) && EventsSurelyTaken(time, at) &&
                                 time.SurelyWithin(at - 2, at, AimIdleMs);
            if (!certain && record.f[1] != 12) {
                MESSAGE("frame " << i << ": the times leave the gated counts open; " << record.f[1] << " taken");
                CHECK((record.f[1] == 0 || record.f[1] == 6));
                CHECK(record.f[2] == record.f[1] / 2);
                continue;
            }
            CHECK(record.f[1] == 12);
            CHECK(record.f[2] == 6);
        }
        if (i == 300) {
            // More than 0.25 s without aiming: what was pending is gone, the aimer starts afresh.
            CHECK(record.f[1] == 0);
            CHECK(record.f[2] == 0);
        }
    }
}
