#include "CurveOptions.h"

#include <windows.h>

#include <cmath>

#include "EngineBridge.h"
#include "HostImage.h"
#include "KeyInput.h"
#include "Options.h"
#include "PluginFiles.h"
#include "PluginLogWait.h"
#include "Scenario.h"
#include "StandinLog.h"

namespace {

constexpr uint32_t PlayerInputAccumulateSlot = 0x1E50618 + 0x148;  // player-input table, slot +0x148
constexpr uint32_t StockAxisAccumulate = 0xB4EC00;
constexpr int HookPollMs = 10;
constexpr DWORD KeyHoldMs = 300;     // long enough for a monitor polling every 20 ms to see the key down
constexpr DWORD KeySettleMs = 300;   // and to act on it before the frame goes on

struct NamedShape {
    const char* name;
    standin::CurveShape shape;
};

const NamedShape Shapes[] = {
    {"monotonic", standin::CurveShape::Monotonic},   {"turning", standin::CurveShape::TurningPoint},
    {"flat", standin::CurveShape::Flat},             {"falling", standin::CurveShape::Falling},
    {"nan-band", standin::CurveShape::NanBand},      {"inf-band", standin::CurveShape::InfiniteBand},
    {"noise", standin::CurveShape::Noise},           {"unwritten-band", standin::CurveShape::UnwrittenBand},
};

// What one frame does to the curve step (game thread; planned before the frame).
struct CurveFrame {
    int camera = 0;                 // chase camera updated in this frame
    bool nullSettings = false;      // both cameras' m_settings are null during this frame
    bool zeroSpeed = false;         // curveSpeedInternal is 0 during this frame
    uint32_t stockSetsBits = 0;     // chase-flag bits the stock getNewCurvePosition sets
    unsigned keyBeforeStep = 0;     // key pressed right before the curve step (0: none)
    std::string keyBeforeStepLog;   // held until the plug-in's log holds this (empty: a fixed time)
};

// Values of the frame's curve step for the results file.
struct CurveStepValues {
    int camera = -1;                // chase camera that updated (-1: none this frame)
    double positionIn = 0.0;        // position handed to slot +0x158
    double stockPosition = 0.0;     // the stock function's own new position (nan: it did not run)
    double position = 0.0;          // the slot's result: the camera's new position
    double stockViewPitch = 0.0;    // view pitch at stockPosition, rotation units
    double viewPitch = 0.0;         // view pitch at position, rotation units
    uint32_t chaseFlagsBefore = 0;  // chase flags before the slot call, as the stock saw them, after it
    uint32_t chaseFlagsSeen = 0;
    uint32_t chaseFlagsAfter = 0;
    uint32_t settingsFlagsBefore = 0;  // m_settings +0xA4 likewise
    uint32_t settingsFlagsSeen = 0;
    uint32_t settingsFlagsAfter = 0;
    uint32_t curveCalls = 0;        // curve function runs during the slot call
    long long slotTicks = 0;        // QueryPerformanceCounter ticks of the slot call
    long long stockTicks = 0;       // of those, the stock function's own
};

CurveFrame Frame;                    // game thread: the current frame's plan
unsigned PendingKey = 0;             // game thread: the key of this frame's SetBeforeCurveStep call
std::string PendingKeyLogText;       // and the log line that shows the plug-in acted on it, if given
std::wstring PluginLog;              // where the plug-in writes its log (set before the game thread starts)
float SavedSpeed[2] = {0.0f, 0.0f};  // game thread: curve speeds taken away by a zero-speed frame
std::vector<CurveStepValues> Steps;  // game thread; read after it has ended

bool AddStockBits(const std::wstring& text, std::vector<FrameBits>& list) {
    FrameBits entry;
    std::vector<std::wstring> f;
    unsigned long bits = 0;
    if (!SplitExactly(text, L':', 3, f) || !ParseWhole(f[0], 0, LastFrame, entry.first) ||
        !ParseWhole(f[1], entry.first, LastFrame, entry.last) || !ParseWhole(f[2], 0, Word, bits))
        return false;
    entry.bits = static_cast<uint32_t>(bits);
    list.push_back(entry);
    return true;
}

bool ParseKeyBeforeCurveStep(const std::wstring& text, CurveRunOptions& curve) {
    std::vector<std::wstring> f;
    const bool withLog = SplitExactly(text, L'@', 3, f);
    if (!withLog && !SplitExactly(text, L'@', 2, f)) return false;
    if (withLog && !ParseLogText(f[2], curve.keyBeforeCurveStepLog)) return false;
    return ParseWhole(f[0], FirstKey, LastKey, curve.keyBeforeCurveStep) &&
           ParseWhole(f[1], 0, LastFrame, curve.keyBeforeCurveStepFrame);
}

bool ParseShape(const std::wstring& text, std::string& shape) {
    for (const NamedShape& named : Shapes) {
        if (Narrow(text) != named.name) continue;
        shape = named.name;
        return true;
    }
    return false;
}

const std::vector<OptionRow> Rows = {
    {BreakageSection, "--curve", "SHAPE",
     "shape of the camera curve: monotonic (default: the view pitch rises\n"
     "with the curve position), turning, flat, falling (the pitch falls as the\n"
     "position rises), nan-band, inf-band, noise (curves that answer nonsense:\n"
     "NaN or -infinity heights between 0.70 and 0.74, or heights that jump about),\n"
     "unwritten-band (the default curve, but between 0.70 and 0.74 the curve\n"
     "functions leave their result floats unwritten)",
     [](auto& o, auto& v) { return ParseShape(v, o.curve.shape); }},
    {CurveStepSection, "--alternate-cameras", nullptr, "odd frames update the second chase camera, even frames the first",
     [](auto& o, auto&) { o.curve.alternateCameras = true; return true; }},
    {CurveStepSection, "--camera2-frames", "A:B", "frames A..B update the second chase camera (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.curve.secondCameraRanges); }},
    {CurveStepSection, "--null-settings-frames", "A:B", "m_settings of both cameras is null in frames A..B (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.curve.nullSettingsRanges); }},
    {CurveStepSection, "--zero-speed-frames", "A:B", "curveSpeedInternal is 0 in frames A..B (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.curve.zeroSpeedRanges); }},
    {CurveStepSection, "--stock-sets-chase-bits", "A:B:BITS",
     "the stock getNewCurvePosition sets these chase-flag bits\n"
     "itself in frames A..B (may repeat)",
     [](auto& o, auto& v) { return AddStockBits(v, o.curve.stockSetsBits); }},
    {CurveStepSection, "--curve-speed", "F", "curveSpeedInternal (m_settings +0x31C) of both cameras (default -0.8)",
     [](auto& o, auto& v) {
         o.curve.curveSpeedGiven = ParseReal(v, o.curve.curveSpeed);
         return o.curve.curveSpeedGiven;
     }},
    {CurveStepSection, "--linear-divisor", "F", "m_settings +0xA0 of both cameras (default 9000)",
     [](auto& o, auto& v) {
         o.curve.linearDivisorGiven = ParseReal(v, o.curve.linearDivisor);
         return o.curve.linearDivisorGiven;
     }},
    {CurveStepSection, "--start-positions", "A,B", "curve positions of the two cameras before the first frame (0..1)",
     [](auto& o, auto& v) {
         double* p = o.curve.startPosition;
         o.curve.startPositionsGiven = ParseRealPair(v, L',', 1.0, p[0], p[1]) && p[0] >= 0.0 && p[1] >= 0.0;
         return o.curve.startPositionsGiven;
     }},
    {CurveStepSection, "--key-before-curve-step", "VK@FRAME[@TEXT]",
     "in that frame, after GetTweakYaw, right before the curve step, press\n"
     "the key: held until the plug-in's log holds TEXT (at most 120 s), or\n"
     "without TEXT for 300 ms, then 300 ms more",
     [](auto& o, auto& v) { return ParseKeyBeforeCurveStep(v, o.curve); }},
    {CurveStepSection, "--curve-timing", nullptr, "fill slot_ticks and stock_ticks, add counter_ticks_per_1000_calls",
     [](auto& o, auto&) { o.curve.timing = true; return true; }},
    {CurveStepSection, "--wait-for-hooks-ms", "MS",
     "first frame only once a plug-in took the player-input slot +0x148\n"
     "(at most MS; then one more second for its other slots)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 600000, o.curve.waitForHooksMs); }},
};

const CurveStepValues& Row(size_t row) { return Steps[row]; }

const std::vector<ResultColumn> Columns = {
    {"camera", [](auto& c, size_t i) { WholeCell(c, Row(i).camera); }},
    {"position_in", [](auto& c, size_t i) { RealCell(c, Row(i).positionIn); }},
    {"stock_position", [](auto& c, size_t i) { RealCell(c, Row(i).stockPosition); }},
    {"position", [](auto& c, size_t i) { RealCell(c, Row(i).position); }},
    {"stock_view_pitch", [](auto& c, size_t i) { ExactCell(c, Row(i).stockViewPitch); }},
    {"cam_view_pitch", [](auto& c, size_t i) { ExactCell(c, Row(i).viewPitch); }},
    {"chase_flags_before", [](auto& c, size_t i) { WholeCell(c, Row(i).chaseFlagsBefore); }},
    {"chase_flags_seen", [](auto& c, size_t i) { WholeCell(c, Row(i).chaseFlagsSeen); }},
    {"chase_flags_after", [](auto& c, size_t i) { WholeCell(c, Row(i).chaseFlagsAfter); }},
    {"settings_flags_before", [](auto& c, size_t i) { WholeCell(c, Row(i).settingsFlagsBefore); }},
    {"settings_flags_seen", [](auto& c, size_t i) { WholeCell(c, Row(i).settingsFlagsSeen); }},
    {"settings_flags_after", [](auto& c, size_t i) { WholeCell(c, Row(i).settingsFlagsAfter); }},
    {"curve_calls", [](auto& c, size_t i) { WholeCell(c, Row(i).curveCalls); }},
    {"slot_ticks", [](auto& c, size_t i) { WholeCell(c, Row(i).slotTicks); }},
    {"stock_ticks", [](auto& c, size_t i) { WholeCell(c, Row(i).stockTicks); }},
};

void PressPendingKey(int) {
    WaitForOwnForeground(PluginLogWaitLimitMs, "the key goes down now");
    SendKey(PendingKey, true);
    if (PendingKeyLogText.empty()) {
        Sleep(KeyHoldMs);
        SendKey(PendingKey, false);
        Sleep(KeySettleMs);
        return;
    }
    // The frame waits for the plug-in however late a loaded machine lets its monitor run.
    WaitForPluginLogLine(PluginLog, PendingKeyLogText, "the key goes up now");
    SendKey(PendingKey, false);
}

void ShapeImage(const StandinOptions& options, standin::ImageOptions& image) {
    image.curve = standin::CurveShape::Monotonic;
    for (const NamedShape& named : Shapes) {
        if (options.curve.shape == named.name) image.curve = named.shape;
    }
}

// After the image is built: m_settings values of the whole run.
bool SetUp(const StandinOptions& options, std::string&) {
    const CurveRunOptions& curve = options.curve;
    PluginLog = PluginLogPath(options);
    for (int camera = 0; camera < 2; ++camera) {
        if (curve.curveSpeedGiven) standin::SetChaseCurveSpeed(camera, static_cast<float>(curve.curveSpeed));
        if (curve.linearDivisorGiven) standin::SetChaseLinearDivisor(camera, static_cast<float>(curve.linearDivisor));
        if (curve.startPositionsGiven) standin::SetCurvePosition(camera, static_cast<float>(curve.startPosition[camera]));
    }
    return true;
}

// Waits until the player-input slot +0x148 no longer holds the stock function (a plug-in installs that
// slot last) or the time is up; false on a timeout.
bool WaitForPluginHooks(int timeoutMs) {
    if (timeoutMs <= 0) return true;
    const volatile uint32_t* slot = reinterpret_cast<const volatile uint32_t*>(PlayerInputAccumulateSlot);
    for (int waited = 0; waited < timeoutMs; waited += HookPollMs) {
        if (*slot != StockAxisAccumulate) {
            // The slots a plug-in needs are in place; the remaining ones follow within moments.
            Sleep(1000);
            return true;
        }
        Sleep(HookPollMs);
    }
    return false;
}

void BeforeFirstFrame(const StandinOptions& options) {
    if (!WaitForPluginHooks(options.curve.waitForHooksMs)) Step("game: no plug-in hooks seen, starting anyway");
}

void PlanFrame(const StandinOptions& options, FramePlan& plan) {
    const CurveRunOptions& curve = options.curve;
    const long long frame = plan.frame;
    Frame = CurveFrame{};
    const bool second = (curve.alternateCameras && frame % 2 == 1) || InFrameRanges(curve.secondCameraRanges, frame);
    Frame.camera = second ? 1 : 0;
    Frame.nullSettings = InFrameRanges(curve.nullSettingsRanges, frame);
    Frame.zeroSpeed = InFrameRanges(curve.zeroSpeedRanges, frame);
    for (const FrameBits& entry : curve.stockSetsBits) {
        if (frame >= entry.first && frame <= entry.last) Frame.stockSetsBits |= entry.bits;
    }
    if (frame == curve.keyBeforeCurveStepFrame) {
        Frame.keyBeforeStep = curve.keyBeforeCurveStep;
        Frame.keyBeforeStepLog = curve.keyBeforeCurveStepLog;
    }
}

void EnterFrame(const FramePlan&, standin::FrameInput& input) {
    input.camera = Frame.camera;
    input.curveSetsChaseBits = Frame.stockSetsBits;
    if (Frame.keyBeforeStep != 0) {
        PendingKey = Frame.keyBeforeStep;
        PendingKeyLogText = Frame.keyBeforeStepLog;
        standin::SetBeforeCurveStep(&PressPendingKey);
    }
    for (int camera = 0; camera < 2; ++camera) {
        if (Frame.zeroSpeed) {
            SavedSpeed[camera] = standin::ChaseCurveSpeed(camera);
            standin::SetChaseCurveSpeed(camera, 0.0f);
        }
        if (Frame.nullSettings) standin::SetChaseSettingsPresent(camera, false);
    }
}

CurveStepValues ReadCurveStep(bool chaseCameraRan, bool timing) {
    CurveStepValues values;
    if (!chaseCameraRan || !standin::ImageBuilt()) return values;
    const standin::CurveStepRecord step = standin::LastCurveStep();
    values.camera = step.camera;
    values.positionIn = step.positionIn;
    values.stockPosition = step.stockPositionOut;
    values.position = step.positionOut;
    values.stockViewPitch = step.stockViewPitch;
    values.viewPitch = step.viewPitch;
    values.chaseFlagsBefore = step.chaseFlagsBefore;
    values.chaseFlagsSeen = step.chaseFlagsSeen;
    values.chaseFlagsAfter = step.chaseFlagsAfter;
    values.settingsFlagsBefore = step.settingsFlagsBefore;
    values.settingsFlagsSeen = step.settingsFlagsSeen;
    values.settingsFlagsAfter = step.settingsFlagsAfter;
    values.curveCalls = step.curveCalls;
    // Times differ from run to run; without the option the results depend on the options alone.
    values.slotTicks = timing ? step.slotTicks : 0;
    values.stockTicks = timing ? step.stockTicks : 0;
    return values;
}

void LeaveFrame(const StandinOptions& options, const FramePlan& plan) {
    if (Frame.keyBeforeStep != 0) standin::SetBeforeCurveStep(nullptr);
    for (int camera = 0; camera < 2; ++camera) {
        if (Frame.nullSettings) standin::SetChaseSettingsPresent(camera, true);
        if (Frame.zeroSpeed) standin::SetChaseCurveSpeed(camera, SavedSpeed[camera]);
    }
    Steps.push_back(ReadCurveStep(!plan.aim, options.curve.timing));
}

// The cost of one QueryPerformanceCounter call on this machine, the unit the slot timings compare to.
long long CounterTicksPer1000Calls() {
    long long best = -1;
    for (int round = 0; round < 5; ++round) {
        const long long ticks = standin::CounterCallTicks(1000);
        if (best < 0 || ticks < best) best = ticks;
    }
    return best;
}

void Summarize(const StandinOptions& options, std::string& text) {
    if (options.curve.timing) AppendLine(text, "summary,counter_ticks_per_1000_calls,%lld", CounterTicksPer1000Calls());
}

}  // namespace

const Scenario CurveScenario = {
    .name = "curve",
    .options = &Rows,
    .columns = &Columns,
    .shapeImage = ShapeImage,
    .setUp = SetUp,
    .beforeFirstFrame = BeforeFirstFrame,
    .planFrame = PlanFrame,
    .enterFrame = EnterFrame,
    .leaveFrame = LeaveFrame,
    .summarize = Summarize,
};
