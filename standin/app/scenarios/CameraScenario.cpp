/*
 * Feeds the camera-fix options into each frame and records what the chase camera's update saw.
 * Load reads the raw-delta file and configures the late pre-hooks. SetUp sorts the deltas into
 * per-frame X and Y tables and presets camera 0's flags. PlanFrame handles the late hooks, the
 * pauses and the no-camera decision. EnterFrame passes the frame's deltas and settings to the
 * engine through Extras. LeaveFrame copies standin::Probe into one record per frame, and the
 * result columns read those records by row after the game thread has ended.
 */
#include "CameraOptions.h"

#include <windows.h>

#include <cstdio>

#include "EngineBridge.h"
#include "FrameProbe.h"
#include "GameClock.h"
#include "HostImage.h"
#include "LatePreHooks.h"
#include "OptionValues.h"
#include "Options.h"
#include "Scenario.h"

namespace {

// The index is the frame number, and each entry holds that frame's deltas in file order.
// EnterFrame hands out pointers into these vectors, so they must not change once frames run.
std::vector<std::vector<float>> DeltasX, DeltasY;  // raw deltas per frame; read-only once frames run
// Filled once in SetUp and copied into Extras at the start of every frame, so one frame's delta
// pointers never reach the next frame.
standin::FrameExtras ExtrasTemplate;               // the scenario's settings every frame shares
standin::FrameExtras Extras;                       // game thread: the current frame's
bool NoCamera = false;                             // game thread: the current frame skips the camera update

struct CameraRecord {
    standin::FrameProbe probe;  // inside the camera update
    double timeMs = 0.0;        // performance-counter time after the frame, ms since the first frame
};
// LeaveFrame appends one entry per frame, so row i of the results is the i-th frame run.
std::vector<CameraRecord> Records;  // game thread; read after it has ended

// Strips spaces, tabs and carriage returns from both ends. Returns false when the text consists
// only of those characters, or when its first remaining character is '#'; the loader skips such
// lines.
bool Trimmed(std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    return !text.empty() && text[0] != '#';
}

// Reads the --mouse-deltas file into options.deltas; false with a message on a malformed line.
bool LoadRawDeltas(CameraFixOptions& options, std::string& error) {
    if (options.deltaFile.empty()) return true;
    FILE* file = _wfopen(options.deltaFile.c_str(), L"rb");
    if (file == nullptr) {
        error = "cannot open the --mouse-deltas file";
        return false;
    }
    char line[256];
    int number = 0;
    bool good = true;
    // Stops at the first bad line and leaves error naming that line's number. The count includes
    // every line read, skipped ones too.
    while (good && std::fgets(line, sizeof line, file)) {
        ++number;
        std::string text = line;
        if (!Trimmed(text)) continue;
        int frame = -1;
        char axis = 0;
        double delta = 0.0;
        char tail = 0;
        // The trailing %c catches extra text. "12, y, -3.5" gives 3 fields, a MouseY delta of -3.5
        // for frame 12. "12,y,-3.5 4" gives 4 fields and is rejected, as is a negative frame or an
        // axis other than lowercase x or y.
        good = std::sscanf(text.c_str(), "%d , %c , %lf %c", &frame, &axis, &delta, &tail) == 3 && frame >= 0 &&
               (axis == 'x' || axis == 'y');
        // The delta is read as a double and stored as a float.
        if (good) options.deltas.push_back(RawDelta{frame, axis == 'y', static_cast<float>(delta)});
        else error = "line " + std::to_string(number) + ": expected FRAME,x|y,DELTA: " + text;
    }
    std::fclose(file);
    // Deltas read before a bad line stay in options.deltas.
    return good;
}

bool NoCameraFrame(const CameraFixOptions& options, long long frame) {
    // noCameraFirst and noCameraLast are parallel vectors filled together by AddNoCameraRange.
    // Both ends are inclusive, so 10:12 skips the camera in frames 10, 11 and 12.
    for (size_t i = 0; i < options.noCameraFirst.size(); ++i) {
        if (frame >= options.noCameraFirst[i] && frame <= options.noCameraLast[i]) return true;
    }
    return false;
}

bool AddPause(const std::wstring& text, std::vector<FramePause>& pauses) {
    FramePause pause;
    std::vector<std::wstring> f;
    // FRAME runs from 0 to LastFrame and MS from 0 to 600000, which is ten minutes. For example,
    // "30:250" pauses 250 ms before frame 30.
    if (!SplitExactly(text, L':', 2, f) || !ParseWhole(f[0], 0, LastFrame, pause.frame) ||
        !ParseWhole(f[1], 0, 600000, pause.ms))
        return false;
    pauses.push_back(pause);
    return true;
}

bool AddNoCameraRange(const std::wstring& text, CameraFixOptions& fix) {
    FrameRange range;
    if (!ParseFrameRange(text, range)) return false;
    // Both ends are pushed together so the two vectors keep matching indices.
    fix.noCameraFirst.push_back(range.first);
    fix.noCameraLast.push_back(range.last);
    return true;
}

bool ParsePresetFlags(const std::wstring& text, CameraFixOptions& fix) {
    std::vector<std::wstring> f;
    // presetFlags becomes true only when both numbers parse, each in the range 0 to Word. SetUp
    // applies the flags only then.
    fix.presetFlags = SplitExactly(text, L',', 2, f) && ParseWhole(f[0], 0, Word, fix.presetChaseFlags) &&
                      ParseWhole(f[1], 0, Word, fix.presetSettingsFlags);
    return fix.presetFlags;
}

const std::vector<OptionRow> Rows = {
    {CameraFixSection, "--mouse-deltas", "FILE",
     "raw axis events: \"FRAME,x|y,DELTA\" lines (MouseX on aTurn, MouseY on\n"
     "aLookUp), fed as given after the frame's counts (may list a frame often)",
     [](auto& o, auto& v) { o.cameraFix.deltaFile = v; return true; }},
    {CameraFixSection, "--input-script", "0|1",
     "after the axis events apply the game slider and the invert bits to\n"
     "aTurn / aLookUp, as the game's input script does (default 0)",
     [](auto& o, auto& v) { return ParseSwitch(v, o.cameraFix.inputScript); }},
    {CameraFixSection, "--frame-times", "0|1", "fill the time_ms results column (default 0: two runs compare equal)",
     [](auto& o, auto& v) { return ParseSwitch(v, o.cameraFix.frameTimes); }},
    {CameraFixSection, "--no-camera-frames", "A:B",
     "frames A..B run the input events but no chase-camera update (may repeat)",
     [](auto& o, auto& v) { return AddNoCameraRange(v, o.cameraFix); }},
    {CameraFixSection, "--pause", "FRAME:MS", "the game stands still MS before frame FRAME (may repeat): its clock\n"
     "moves on MS (the engine's dt stays); with --clock wall the game thread sleeps",
     [](auto& o, auto& v) { return AddPause(v, o.cameraFix.pauses); }},
    {CameraFixSection, "--preset-flags", "C,S",
     "OR C into the chase flags and S into m_settings +0xA4 before the first\n"
     "frame; the engine then never clears bits 0x8000 / 0xC0 itself",
     [](auto& o, auto& v) { return ParsePresetFlags(v, o.cameraFix); }},
    {CameraFixSection, "--prehook-late-slot", "OFF",
     "like --prehook-slot, but applied when a plug-in first asks for the\n"
     "performance-counter frequency after its load (its installer's first\n"
     "step), i.e. after its build check has read the signatures",
     [](auto& o, auto& v) { return AddWord(v, o.cameraFix.lateSlots); }},
    {CameraFixSection, "--prehook-late-callsite", "A", "the same for a call site (0x57A908 or 0x576AA8)",
     [](auto& o, auto& v) { return AddWord(v, o.cameraFix.lateSites); }},
};

const CameraRecord& Row(size_t row) { return Records[row]; }

// Each cell reads the record of its own row, filled after every frame.
const std::vector<ResultColumn> Columns = {
    {"camera_updated", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.cameraUpdated ? 1 : 0); }},
    {"chase_flags", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.chaseFlags); }},
    {"since_input", [](auto& c, size_t i) { RealCell(c, Row(i).probe.sinceInput); }},
    {"since_x", [](auto& c, size_t i) { RealCell(c, Row(i).probe.sinceX); }},
    {"since_y", [](auto& c, size_t i) { RealCell(c, Row(i).probe.sinceY); }},
    {"settings_flags", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.settingsFlags); }},
    {"aturn_events", [](auto& c, size_t i) { RealCell(c, Row(i).probe.aTurnEvents); }},
    {"alookup_events", [](auto& c, size_t i) { RealCell(c, Row(i).probe.aLookUpEvents); }},
    {"tweak_yaw_stock", [](auto& c, size_t i) { RealCell(c, Row(i).probe.tweakYawStock); }},
    {"tweak_yaw_out", [](auto& c, size_t i) { RealCell(c, Row(i).probe.tweakYawOut); }},
    {"dutching", [](auto& c, size_t i) { RealCell(c, Row(i).probe.dutching); }},
    {"combat", [](auto& c, size_t i) { RealCell(c, Row(i).probe.combat); }},
    {"initial_rotation", [](auto& c, size_t i) { RealCell(c, Row(i).probe.initialRotation); }},
    {"kismet_in", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.kismetYawIn); }},
    {"kismet_out", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.kismetYawOut); }},
    {"obstruction_yaw_rate", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.obstructionYawRate); }},
    {"obstruction_pitch_rate", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.obstructionPitchRate); }},
    {"time_ms", [](auto& c, size_t i) { MillisecondsCell(c, Row(i).timeMs); }},
    {"stock_rows", [](auto& c, size_t i) { WholeCell(c, Row(i).probe.stockRows); }},
};

bool Load(StandinOptions& options, std::string& error) {
    if (!LoadRawDeltas(options.cameraFix, error)) {
        error = "--mouse-deltas: " + error;
        return false;
    }
    // The second argument says whether --prehook-late-frame chose a frame (0 or more) in which
    // PlanFrame applies the late pre-hooks.
    ConfigureLatePreHooks(options.cameraFix, options.strict.latePreHooksFrame >= 0);
    return true;
}

bool SetUp(const StandinOptions& options, std::string&) {
    const CameraFixOptions& fix = options.cameraFix;
    ExtrasTemplate.inputScript = fix.inputScript;
    // keepFlags follows presetFlags, so the engine is told to keep the preset bits whenever they
    // were given.
    ExtrasTemplate.keepFlags = fix.presetFlags;
    for (const RawDelta& raw : fix.deltas) {
        std::vector<std::vector<float>>& table = raw.y ? DeltasY : DeltasX;
        // The table grows to frame + 1, so the frame number is the index. Deltas at frames 3 and 3
        // on x and at 7 on y leave DeltasX with 4 entries, entry 3 holding two deltas, and DeltasY
        // with 8 entries, entry 7 holding one.
        if (table.size() <= static_cast<size_t>(raw.frame)) table.resize(static_cast<size_t>(raw.frame) + 1);
        table[static_cast<size_t>(raw.frame)].push_back(raw.delta);
    }
    if (fix.presetFlags) {
        // Only camera 0 gets the preset, once and before the first frame. Both values are cut to
        // 32 bits.
        standin::PresetCameraFlags(0, static_cast<uint32_t>(fix.presetChaseFlags),
                                   static_cast<uint32_t>(fix.presetSettingsFlags));
    }
    return true;
}

void PlanFrame(const StandinOptions& options, FramePlan& plan) {
    // The late pre-hooks belong to this scenario; --prehook-late-frame (strictness) only says when.
    if (plan.frame == options.strict.latePreHooksFrame) ApplyLatePreHooksNow();
    for (const FramePause& pause : options.cameraFix.pauses) {
        if (pause.frame != plan.frame) continue;
        // In game time the game stood still that long: its clock moves on, its engine keeps the dt.
        if (WallClockInUse()) Sleep(static_cast<DWORD>(pause.ms));
        else plan.clockGap += pause.ms / 1000.0;
    }
    // Decided here and read by EnterFrame for the same frame.
    NoCamera = NoCameraFrame(options.cameraFix, plan.frame);
}

void EnterFrame(const FramePlan& plan, standin::FrameInput& input) {
    input.chaseCamera = !NoCamera;
    Extras = ExtrasTemplate;
    const size_t frame = static_cast<size_t>(plan.frame);
    // Frames past a table's end, or with no deltas, keep the template's pointer and count. The
    // data pointers stay valid because the tables do not change after SetUp.
    if (frame < DeltasX.size() && !DeltasX[frame].empty()) {
        Extras.deltasX = DeltasX[frame].data();
        Extras.deltaXCount = static_cast<int>(DeltasX[frame].size());
    }
    if (frame < DeltasY.size() && !DeltasY[frame].empty()) {
        Extras.deltasY = DeltasY[frame].data();
        Extras.deltaYCount = static_cast<int>(DeltasY[frame].size());
    }
    // Extras is global, so the pointer stays valid for the whole frame.
    input.extras = &Extras;
}

void LeaveFrame(const StandinOptions& options, const FramePlan& plan) {
    CameraRecord record;
    // Copied after the frame, so the record keeps this frame's values even when the next frame
    // changes the probe.
    record.probe = standin::Probe;
    // Without --frame-times, timeMs stays 0.
    if (options.cameraFix.frameTimes) record.timeMs = plan.msSinceFirstFrame;
    Records.push_back(record);
}

}  // namespace

const Scenario CameraScenario = {
    .name = "camera",
    .options = &Rows,
    .columns = &Columns,
    .load = Load,
    .setUp = SetUp,
    .planFrame = PlanFrame,
    .enterFrame = EnterFrame,
    .leaveFrame = LeaveFrame,
};
