// The raw chase-camera pitch in the stand-in game: after every frame the view pitch must be the pitch
// the mouse Y counts asked for. The expected values are worked out here from the stand-in's documented
// curve of placements, frame by frame, never with the plug-in's own search.
#include <doctest/doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PluginLog.h"
#include "StandinResults.h"
#include "StandinRun.h"
#include "TextLines.h"
#include "TraceCsv.h"

namespace {

constexpr double UnitsPerCount = 30.765511111111113;    // 0.169 degrees in rotation units
constexpr double UnitsPerRadian = 10430.378350470453;
constexpr double Pi = 3.14159265358979323846;
constexpr double MarchStep = 1.0 / 128.0;
constexpr double ProbeStep = 1.0 / 512.0;
constexpr uint32_t TiltBits = 0xC0;
constexpr uint32_t ScriptedBits = 0x18000;
constexpr uint32_t FollowBit = 0x1000000;
constexpr int MaxCurveCallsPerStep = 2 * 166;           // two host calls per pitch evaluation
constexpr double TurnPosition = 0.5583;                 // lowest view pitch of the turning curve

enum class Shape { Rising, Turning, Flat, Falling };

// The stand-in's curve (standin/README-host.md), in double precision: camera at
// (-(maxX - (maxX - minX) t), 35, z(t)), point of interest at (20, 0, 60 - 20 t).
double ModelPitch(Shape shape, double t) {
    const double minX = 150.0, maxX = 320.0, lowZ = -40.0, highZ = 380.0;
    const double dx = 20.0 + (maxX - (maxX - minX) * t);
    const double horizontal = std::sqrt(dx * dx + 35.0 * 35.0);
    const double poiZ = 60.0 - 20.0 * t;
    double cameraZ = 0.0;
    switch (shape) {
    case Shape::Rising: cameraZ = highZ + (lowZ - highZ) * t; break;
    case Shape::Turning: cameraZ = lowZ + (highZ - lowZ) * std::sin(Pi * t); break;
    case Shape::Flat: cameraZ = poiZ + 0.3 * horizontal; break;
    case Shape::Falling: cameraZ = lowZ + (highZ - lowZ) * t; break;
    }
    return std::atan2(poiZ - cameraZ, horizontal) * UnitsPerRadian;
}

double Clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

// Where a pitch change of delta from position p has to end, by a fine walk along the model curve in the
// direction that first moves the pitch towards the target (the plug-in's probe width decides it).
struct Expected {
    enum Kind { Target, End, Stay, Turn } kind;
    double position;   // Target: the crossing; End: 0 or 1; Stay: p; Turn: the turning point
    double direction;  // +1 up the curve, -1 down
};

Expected ExpectedStep(Shape shape, double p, double delta) {
    const double p0 = ModelPitch(shape, p);
    const double target = p0 + delta;
    const double sign = delta > 0.0 ? 1.0 : -1.0;
    const double gainUp = (ModelPitch(shape, Clamp01(p + ProbeStep)) - p0) * sign;
    const double gainDown = (ModelPitch(shape, Clamp01(p - ProbeStep)) - p0) * sign;
    const double direction = gainUp >= gainDown ? 1.0 : -1.0;
    if (!((gainUp >= gainDown ? gainUp : gainDown) > 0.0)) return {Expected::Stay, p, direction};
    const double fine = 1.0 / 262144.0;
    double current = p;
    double previous = p0;
    for (;;) {
        const double next = Clamp01(current + direction * fine);
        const double pitch = ModelPitch(shape, next);
        if ((pitch - target) * sign >= 0.0) {
            double lo = current, hi = next;
            for (int i = 0; i < 60; ++i) {
                const double mid = (lo + hi) * 0.5;
                ((ModelPitch(shape, mid) - target) * sign >= 0.0 ? hi : lo) = mid;
            }
            return {Expected::Target, (lo + hi) * 0.5, direction};
        }
        if ((pitch - previous) * sign <= 0.0) return {Expected::Turn, current, direction};
        if (next == 0.0 || next == 1.0) return {Expected::End, next, direction};
        current = next;
        previous = pitch;
    }
}

// The pitch turns within reach of one march step of t: there the plug-in's coarse march may stop short.
bool NearTurn(Shape shape, double t, double direction) {
    const double a = ModelPitch(shape, Clamp01(t - 2 * MarchStep * direction));
    const double b = ModelPitch(shape, t);
    const double c = ModelPitch(shape, Clamp01(t + 2 * MarchStep * direction));
    return (b - a) * (c - b) <= 0.0;
}

double Slope(Shape shape, double t) {
    const double h = 1e-4;
    return std::fabs(ModelPitch(shape, Clamp01(t + h)) - ModelPitch(shape, Clamp01(t - h))) / (2 * h);
}

using Row = StandinRow;

struct CurveGame : StandinGame {
    CurveGame() : StandinGame(L"curve") {}
    std::vector<Row> rows;
    std::vector<std::vector<double>> trace;   // f0..f7 of the kind-3 records, in file order
};

// One stand-in run with the built plug-in: frames begin once its hooks are in, back to back.
void RunCurveGame(CurveGame& game, const std::string& ini, const std::vector<int>& countsY,
                  std::vector<std::wstring> args, bool quietStartup = true) {
    REQUIRE(game.InstallPlugin(ini));
    std::string script;
    for (int y : countsY) script += "0," + std::to_string(y) + "\r\n";
    REQUIRE(WriteWholeFile(game.File(L"mouse.txt"), script));
    const std::wstring results = game.File(L"results.csv");
    // The first frame waits for the plug-in's hooks as long as a loaded machine may take to install them.
    std::vector<std::wstring> common = {L"--mouse", game.File(L"mouse.txt"), L"--results", results, L"--frame-sleep-ms",
                                        L"0", L"--keep-alive-ms", L"600", L"--wait-for-hooks-ms", L"120000", L"--verbose"};
    if (quietStartup) {
        const std::vector<std::wstring> quiet = QuietStartupOptions();
        common.insert(common.end(), quiet.begin(), quiet.end());
    }
    args.insert(args.begin(), common.begin(), common.end());
    game.Play(args);
    REQUIRE_EXIT(game.process, 0);
    StandinResults parsed;
    REQUIRE(ReadStandinResults(results, parsed));
    game.rows = parsed.frames;
    REQUIRE(game.rows.size() == countsY.size());
    TraceCsv trace;
    if (ReadTrace(game.File(L"orvane-trace.csv"), trace)) {
        for (const TraceCsvRecord& record : TraceRecordsOfKind(trace, 3))
            game.trace.push_back(std::vector<double>(record.f, record.f + 8));
    }
}

// The counts each camera's update consumes: every frame's counts go to the camera that runs in that frame,
// a camera seen for the first time included (it starts from the sums before the frame's events), and a
// camera that missed a frame in which another one ran never gets that frame's counts. Counts of frame 0 are
// not taken: no chase camera has been live before it.
std::vector<long long> ConsumedCounts(const std::vector<Row>& rows) {
    std::vector<long long> consumed;
    for (size_t i = 0; i < rows.size(); ++i) consumed.push_back(i > 0 ? static_cast<long long>(rows[i].at("counts_y")) : 0);
    return consumed;
}

// One frame of the raw pitch: the stock position moved so that the view pitch changed by delta.
void CheckRawPitchFrame(const Row& row, Shape shape, double delta) {
    const double stock = row.at("stock_position");
    const double position = row.at("position");
    CAPTURE(stock);
    CAPTURE(position);
    CAPTURE(delta);
    REQUIRE(!std::isnan(stock));
    if (delta == 0.0) {
        CHECK(position == stock);
        return;
    }
    const Expected e = ExpectedStep(shape, stock, delta);
    CAPTURE(e.kind);
    CAPTURE(e.position);
    switch (e.kind) {
    case Expected::Target:
        if (NearTurn(shape, e.position, e.direction)) {
            CHECK((position - stock) * e.direction >= 0.0);   // stayed on its own side of the turn
            CHECK(std::fabs(position - e.position) <= 2 * MarchStep);
            return;
        }
        // Within the bisection's resolution: the last march step halved 24 times, then a float position.
        CHECK(std::fabs(row.at("cam_view_pitch") - (row.at("stock_view_pitch") + delta)) <=
              0.02 + Slope(shape, e.position) * 3e-7);
        CHECK(std::fabs(position - e.position) <= 2e-6);
        return;
    case Expected::End:
        CHECK(position == e.position);
        return;
    case Expected::Stay:
        CHECK(position == stock);
        return;
    case Expected::Turn:
        // The march stops at its last step that still moved towards the target, before the turn.
        CHECK((position - stock) * e.direction >= 0.0);
        CHECK(std::fabs(position - e.position) <= MarchStep);
        CHECK(std::fabs(row.at("cam_view_pitch") - ModelPitch(shape, e.position)) <=
              std::fabs(ModelPitch(shape, Clamp01(e.position - e.direction * MarchStep)) -
                        ModelPitch(shape, e.position)) + 1.0);
        return;
    }
}

std::vector<std::wstring> FrameList(const wchar_t* option, int first, int last, int every) {
    std::vector<std::wstring> args;
    for (int f = first; f <= last; f += every) {
        args.push_back(option);
        args.push_back(std::to_wstring(f) + L":" + std::to_wstring(f));
    }
    return args;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool InFrames(int frame, int first, int last) { return frame >= first && frame <= last; }

// Values of the diagnostics lines: "curve fallbacks" summed over all lines, "curve orientation" of the
// last one ("" when no line was written).
void DiagnosticsCurveValues(const std::vector<std::string>& log, long long& fallbacks, std::string& orientation) {
    fallbacks = 0;
    orientation.clear();
    for (const std::string& line : log) {
        if (line.rfind("diag: ", 0) != 0) continue;
        const size_t at = line.find("curve fallbacks ");
        const size_t turn = line.find("curve orientation ");
        if (at != std::string::npos) fallbacks += std::atoll(line.c_str() + at + 16);
        if (turn != std::string::npos) orientation = line.substr(turn + 18, line.find(',', turn) - turn - 18);
    }
}

}  // namespace

TEST_CASE("raw pitch on the rising curve: every frame meets its target, ends stop it, switched-off moves stay hidden") {
    // Frames: 0-4 quiet; 5-29 mixed; 30-31 the stock function sets chase bit 0x10000 itself; 40-41 no
    // m_settings; 44-45 curve speed 0; 48-52 the ends; 60-69 the second camera in odd frames; 70 the
    // stock function sets bit 24 itself, so FollowBehind must leave it set in 71-72.
    const std::vector<int> counts = Concat({
        {0, 0, 0, 0, 0},
        {1, -1, 12, 60, -7, -40, 3, 25, -100, 7, -3, 150, -1, 2, -250, 33, 0, -9, 80, -60, 5, -5, 17, -17, 0},
        {4, -4},
        {10, -20, 30, 0, -15, 8, 0, 2},
        {20, -35}, {0, 0}, {25, 25}, {0, 0},
        {800, 50, -2000, -10, 5},
        {40, -3, 6, 0, 11, -22, 9},
        {4, 6, -8, 10, 12, -2, 3, 5, -7, 9},
        {3, 2, -2},
    });
    CurveGame game;
    std::vector<std::wstring> args = {L"--auto", L"moving", L"--auto", L"scripted-view",
                                      L"--stock-sets-chase-bits", L"30:31:0x10000",
                                      L"--stock-sets-chase-bits", L"70:70:0x1000000",
                                      L"--null-settings-frames", L"40:41", L"--zero-speed-frames", L"44:45"};
    const std::vector<std::wstring> second = FrameList(L"--camera2-frames", 61, 69, 2);
    args.insert(args.end(), second.begin(), second.end());
    RunCurveGame(game,
                 "[AutoCamera]\r\nTiltWhileMoving=0\r\nScriptedViews=0\r\nFollowBehind=0\r\n[Dev]\r\nTrace=1\r\n",
                 counts, args);
    const std::vector<Row>& rows = game.rows;
    const std::vector<long long> consumed = ConsumedCounts(rows);

    uint32_t stockSetSoFar = 0;
    for (int f = 0; f < static_cast<int>(rows.size()); ++f) {
        CAPTURE(f);
        const Row& row = rows[f];
        const bool noSettings = InFrames(f, 40, 41);
        const bool noSpeed = InFrames(f, 44, 45);
        CHECK(row.at("camera") == ((f >= 61 && f <= 69 && f % 2 == 1) ? 1 : 0));
        if (noSettings || noSpeed) {
            CHECK(row.at("position") == row.at("stock_position"));   // counts used up, not applied
        } else {
            CheckRawPitchFrame(row, Shape::Rising, UnitsPerCount * static_cast<double>(consumed[f]));
        }
        CHECK(row.at("curve_calls") <= MaxCurveCallsPerStep);

        // TiltWhileMoving off: bits 0xC0 clear while the engine's function runs, back after it.
        if (!noSettings) {
            CHECK((static_cast<uint32_t>(row.at("settings_flags_before")) & TiltBits) == TiltBits);
            CHECK((static_cast<uint32_t>(row.at("settings_flags_seen")) & TiltBits) == 0);
            CHECK((static_cast<uint32_t>(row.at("settings_flags_after")) & TiltBits) == TiltBits);
        }
        // ScriptedViews off: 0x18000 hidden during the call; what the engine's function set stays set.
        const uint32_t before = static_cast<uint32_t>(row.at("chase_flags_before"));
        const uint32_t seen = static_cast<uint32_t>(row.at("chase_flags_seen"));
        const uint32_t after = static_cast<uint32_t>(row.at("chase_flags_after"));
        const uint32_t setByStock = InFrames(f, 30, 31) ? 0x10000u : 0u;
        CHECK((seen & ScriptedBits) == 0);
        CHECK((after & ScriptedBits) == ((before & ScriptedBits) | setByStock));
        if (f > 31 && row.at("camera") == 0) CHECK((after & ScriptedBits) == ScriptedBits);
        // FollowBehind off: GetTweakYaw forced bit 24 on; the engine's function sees the earlier state.
        CHECK((before & FollowBit) == FollowBit);
        CHECK((seen & FollowBit) == stockSetSoFar);
        CHECK((after & FollowBit) == (f >= 70 ? FollowBit : 0u));
        if (f == 70) stockSetSoFar = FollowBit;
    }

    // Ends, by frame: 48 runs past the top, 49 asks for more at 1.0, 50 runs past the bottom, 51 asks
    // for less at 0.0, 52 leaves it again.
    CHECK(rows[48].at("position") == 1.0);
    CHECK(rows[49].at("stock_position") == 1.0);
    CHECK(rows[49].at("position") == 1.0);
    CHECK(rows[50].at("position") == 0.0);
    CHECK(rows[51].at("position") == 0.0);
    CHECK(rows[52].at("position") > 0.0);
    // The two cameras take turns: each gets the counts of its own frames only, the second one's first frame
    // included (the trace below shows what each update consumed).
    CHECK(consumed[61] == counts[61]);
    CHECK(consumed[62] == counts[62]);
    CHECK(consumed[63] == counts[63]);

    // The trace: one kind-3 record per frame, with the counts consumed and the position added.
    REQUIRE(game.trace.size() == rows.size());
    for (size_t f = 0; f < rows.size(); ++f) {
        CAPTURE(f);
        CHECK(game.trace[f][6] == static_cast<double>(consumed[f]));
        CHECK(game.trace[f][3] == doctest::Approx(rows[f].at("position")).epsilon(1e-6));
    }
    CHECK(game.trace[49][5] == 0.0);
    CHECK(game.trace[51][5] == 0.0);
    CHECK(game.trace[40][5] == 0.0);
}

TEST_CASE("raw pitch on the turning curve with invert Y: each camera stays on its own side of the turn") {
    // The turn lies at 0.5583. The first camera starts at 0.25 on the falling side, the second at 0.85
    // on the rising side; invert Y makes positive counts lower the view.
    const std::vector<int> counts = Concat({
        {0, 0, 0, 0, 0},
        {10, -10, 40, -25, 5, -60, 100, -3, 7, 30, -50, 2, -2, 20, -15, 1, 0, -8, 12, -30, 300, -60, 4, -4, 6},
        {0, -10, 20, -45, 8, -3, 60, -100, 15, 0, -7, 33, -20, 5, -600, -5, 30, 12, 500, -9, 4, -20, 0, 10, 0},
    });
    CurveGame game;
    RunCurveGame(game, "[Fix]\r\nRawPitch=1\r\n", counts,
                 {L"--curve", L"turning", L"--input-bools", L"2", L"--start-positions", L"0.25,0.85",
                  L"--camera2-frames", L"30:54"});
    const std::vector<long long> consumed = ConsumedCounts(game.rows);
    int targetsMet = 0;
    for (int f = 0; f < static_cast<int>(game.rows.size()); ++f) {
        CAPTURE(f);
        const Row& row = game.rows[f];
        const double delta = -UnitsPerCount * static_cast<double>(consumed[f]);
        CheckRawPitchFrame(row, Shape::Turning, delta);
        if (delta != 0.0 && ExpectedStep(Shape::Turning, row.at("stock_position"), delta).kind == Expected::Target)
            ++targetsMet;
        const double side = row.at("camera") == 0 ? -1.0 : 1.0;   // falling side below the turn, rising above
        CHECK((row.at("position") - TurnPosition) * side >= -2 * MarchStep);
    }
    CHECK(targetsMet > 30);
    CHECK(game.rows[44].at("position") == 1.0);   // -600 counts inverted: past the top end
    CHECK(game.rows[45].at("position") == 1.0);
}

TEST_CASE("linear rule: the flat curve falls back, RawPitch=0 uses it; the divisor and the curve speed scale it") {
    struct Case {
        const char* name;
        std::string ini;
        std::vector<std::wstring> args;
        double divisor;     // what the rule must divide by
        double speed;       // |curveSpeedInternal|
        bool searched;      // the search ran, found no usable curve, and counted that
    };
    const Case cases[] = {
        {"flat curve, divisor 1.0 (not above 1: 30000), speed -1.25", "[Fix]\r\nRawPitch=1\r\nDiagnostics=1\r\n",
         {L"--curve", L"flat", L"--linear-divisor", L"1.0", L"--curve-speed", L"-1.25", L"--keep-alive-until-log",
          L"diag: 5 s: "},
         30000.0, 1.25, true},
        {"rising curve, RawPitch=0, divisor 9000, speed -0.8", "[Fix]\r\nRawPitch=0\r\nDiagnostics=1\r\n",
         {L"--keep-alive-until-log", L"diag: 5 s: "}, 9000.0, 0.8, false},
    };
    const std::vector<int> counts = {0, 0, 0, 0, 0, 10, -10, 40, -25, 300, 5, -2000, 7, 1200, 3, 0, -1};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CurveGame game;
        RunCurveGame(game, c.ini, counts, c.args);
        const std::vector<long long> consumed = ConsumedCounts(game.rows);
        bool clampedLow = false;
        bool clampedHigh = false;
        for (size_t f = 0; f < game.rows.size(); ++f) {
            CAPTURE(f);
            const Row& row = game.rows[f];
            const double linear = row.at("stock_position") +
                                  UnitsPerCount * static_cast<double>(consumed[f]) / c.divisor * c.speed;
            const double expected = Clamp01(linear);
            clampedLow = clampedLow || linear < 0.0;
            clampedHigh = clampedHigh || linear > 1.0;
            CHECK(row.at("position") == doctest::Approx(expected).epsilon(1e-6));
            if (expected == 0.0 || expected == 1.0) CHECK(row.at("position") == expected);
        }
        CHECK(clampedLow);
        CHECK(clampedHigh);
        long long fallbacks = 0;
        std::string orientation;
        DiagnosticsCurveValues(game.log, fallbacks, orientation);
        long long framesWithCounts = 0;
        for (long long dY : consumed) framesWithCounts += dY != 0 ? 1 : 0;
        CHECK(fallbacks == (c.searched ? framesWithCounts : 0));
    }
}

TEST_CASE("the engine's own pitch with DirectCamera=0") {
    const std::vector<int> counts = {0, 0, 0, 0, 0, 10, -10, 40, -25, 30, 5, -20, 7, 0, 3};
    CurveGame game;
    RunCurveGame(game, "[Fix]\r\nDirectCamera=0\r\n", counts, {});
    int moved = 0;
    for (size_t f = 0; f < game.rows.size(); ++f) {
        CAPTURE(f);
        const Row& row = game.rows[f];
        CHECK(row.at("position") == row.at("stock_position"));
        CHECK(row.at("curve_calls") == 0);
        if (row.at("position") != row.at("position_in")) ++moved;
    }
    CHECK(moved >= 8);   // the engine's emulated stick moved the pitch itself
}

TEST_CASE("raw camera switched off in the middle of a camera update: bit 24 is put back, then the pitch is stock" * doctest::test_suite("foreground")) {
    // F8 (ToggleFix) is pressed in frame 12 after GetTweakYaw forced bit 24, before getNewCurvePosition,
    // and held until the plug-in logs the switch, however late its monitor runs.
    const int toggled = 12;
    const std::vector<int> counts = {0, 0, 0, 0, 0, 10, -10, 40, -25, 30, 5, -20, 0, 7, 12, -30, 25, 3, -4, 6};
    CurveGame game;
    RunCurveGame(game, "[Fix]\r\nHotkeys=1\r\n[AutoCamera]\r\nFollowBehind=0\r\nScriptedViews=0\r\n", counts,
                 {L"--auto", L"scripted-view", L"--key-before-curve-step",
                  L"0x77@" + std::to_wstring(toggled) + L"@hotkey: raw camera OFF"},
                 false);
    INFO(game.process.output);
    INFO(Joined(game.log));
    REQUIRE(CountStartingWith(game.log, "hotkey: raw camera OFF") == 1);
    const std::vector<long long> consumed = ConsumedCounts(game.rows);
    int moved = 0;
    for (int f = 0; f < static_cast<int>(game.rows.size()); ++f) {
        CAPTURE(f);
        const Row& row = game.rows[f];
        const uint32_t before = static_cast<uint32_t>(row.at("chase_flags_before"));
        const uint32_t seen = static_cast<uint32_t>(row.at("chase_flags_seen"));
        const uint32_t after = static_cast<uint32_t>(row.at("chase_flags_after"));
        // Forced by GetTweakYaw while the raw camera is on, put back by the curve step either way.
        CHECK((before & FollowBit) == (f <= toggled ? FollowBit : 0u));
        CHECK((seen & FollowBit) == 0);
        CHECK((after & FollowBit) == 0);
        // The scripted-view bit is hidden from the engine only while the raw camera is on.
        CHECK((seen & 0x8000u) == (f < toggled ? 0u : 0x8000u));
        if (f < toggled) {
            CheckRawPitchFrame(row, Shape::Rising, UnitsPerCount * static_cast<double>(consumed[f]));
        } else {
            CHECK(row.at("position") == row.at("stock_position"));
            if (row.at("position") != row.at("position_in")) ++moved;
        }
    }
    CHECK(moved >= 5);   // counts after the switch-off go to the engine's emulated stick
}

TEST_CASE("a curve that answers nonsense: the position stays a number in 0..1; NaN falls back to the linear rule") {
    const std::vector<int> counts = {0, 0, 0, 0, 0, 30, 40, 60, -10, -100, 3, 25, -7, 80, -80, 400, -900, 12, -3, 5};
    const double bandStart = 0.70, bandEnd = 0.74;   // where the broken curves answer nonsense
    for (const wchar_t* shape : {L"nan-band", L"inf-band", L"noise"}) {
        CAPTURE(WideToUtf8Text(shape));
        CurveGame game;
        RunCurveGame(game, "[Fix]\r\nRawPitch=1\r\n", counts, {L"--curve", shape});
        const std::vector<long long> consumed = ConsumedCounts(game.rows);
        int fellBack = 0;
        int exact = 0;
        for (size_t f = 0; f < game.rows.size(); ++f) {
            CAPTURE(f);
            const Row& row = game.rows[f];
            const double position = row.at("position");
            REQUIRE(!std::isnan(position));
            CHECK(position >= 0.0);
            CHECK(position <= 1.0);
            if (std::wstring(shape) != L"nan-band" || consumed[f] == 0) continue;

            // Outside the band the search works as on the sound curve; a search that meets the band
            // (its start in it, or its way across it) falls back to the linear rule.
            const double stock = row.at("stock_position");
            const double delta = UnitsPerCount * static_cast<double>(consumed[f]);
            const Expected e = ExpectedStep(Shape::Rising, stock, delta);
            const double lo = std::min(stock, e.position) - MarchStep;
            const double hi = std::max(stock, e.position) + MarchStep;
            if (hi < bandStart || lo > bandEnd) {
                CheckRawPitchFrame(row, Shape::Rising, delta);
                ++exact;
            } else if ((stock > bandStart && stock < bandEnd) ||
                       (std::min(stock, e.position) < bandStart && std::max(stock, e.position) > bandEnd)) {
                CHECK(position == doctest::Approx(Clamp01(stock + delta / 9000.0 * 0.8)).epsilon(1e-6));
                ++fellBack;
            }
        }
        if (std::wstring(shape) == L"nan-band") {
            CHECK(fellBack >= 3);
            CHECK(exact >= 5);
        }
        // Hooks never log: the log holds no more lines after the frames than a quiet run would.
        CHECK(CountStartingWith(game.log, "fix: ") <= 3);
    }
}

TEST_CASE("raw pitch on the falling curve: the search finds the orientation and meets every target") {
    const std::vector<int> counts = {0, 0, 0, 0, 0, 12, -30, 45, -3, 1, 100, -150, 7, 0, -20, 500, 9, -800, 2};
    CurveGame game;
    // The run lasts until the plug-in's diagnostics line after the last frame: it counts the fallbacks.
    RunCurveGame(game, "[Fix]\r\nDiagnostics=1\r\n", counts,
                 {L"--curve", L"falling", L"--keep-alive-until-log", L"diag: 5 s: "});
    const std::vector<long long> consumed = ConsumedCounts(game.rows);
    for (size_t f = 0; f < game.rows.size(); ++f) {
        CAPTURE(f);
        CheckRawPitchFrame(game.rows[f], Shape::Falling, UnitsPerCount * static_cast<double>(consumed[f]));
    }
    CHECK(game.rows[15].at("position") == 0.0);   // the view rises as the position falls: past the top
    CHECK(game.rows[17].at("position") == 1.0);
    long long fallbacks = 0;
    std::string orientation;
    DiagnosticsCurveValues(game.log, fallbacks, orientation);
    CHECK(orientation == "-1");
    CHECK(fallbacks == 0);
}
