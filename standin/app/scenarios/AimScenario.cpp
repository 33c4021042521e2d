/*
 * Defines the aiming scenario. Its option rows parse aim flags into StandinOptions. ShapeImage
 * passes name placements and scenario flags to the image build, and SetUp applies the given tuning
 * once the build is done. For each frame, PlanFrame decides whether and how the frame aims and
 * stores the choice in Frame. EnterFrame copies Frame into the frame input, and LeaveFrame appends
 * the frame's aim record to Runs, which the result columns read by row. PlanFrame must therefore
 * precede EnterFrame in every frame, on the game thread.
 */
#include "AimOptions.h"

#include <cmath>

#include "EngineBridge.h"
#include "HostImage.h"
#include "Options.h"
#include "Scenario.h"
#include "StandinLog.h"

namespace {

const char* const AimClasses[] = {"zb", "dlc1"};
// The stored path is the position plus 1, so "call" becomes 2.
const char* const AimPaths[] = {"event", "call", "both"};  // AimScenarioOptions::path 1, 2, 3
// The position is the value stored in an AimChoice. For example, "case-function" is 4, which
// PlanFrame turns into Frame.target 2.
const char* const AimTargets[] = {"aimer", "zb", "dlc1", "numbered-class", "case-function", "case-class"};
// These are parsed with offset 1, so "chain4" at position 2 becomes caller 3.
const char* const TakedownCallers[] = {"class", "function", "chain4", "chain5", "case-decoy"};  // 1..5
// The position found here is the slot written in nameAt and in lateName.
const char* const AimNames[] = {"Update", "ZBHijackAimer", "DLC1HijackAimer", "ZBMovementType_Tobrin_Takedown"};
const char* const AimNullKinds[] = {"owner", "limits", "locals"};

// "HEAD@A:B": the head and the frames it applies to.
bool SplitFrameSuffix(const std::wstring& text, std::wstring& head, int& first, int& last) {
    std::vector<std::wstring> f;
    FrameRange range;
    // This fails unless the text splits into exactly two fields at '@' and the second is a valid
    // frame range. The outputs are written only on success.
    if (!SplitExactly(text, L'@', 2, f) || !ParseFrameRange(f[1], range)) return false;
    head = f[0];
    first = range.first;
    last = range.last;
    return true;
}

// "NAME" for every frame or "NAME@A:B" for frames A..B; value is the name's position plus offset.
template <size_t N>
bool AddAimChoice(const std::wstring& text, const char* const (&names)[N], int offset, std::vector<AimChoice>& list) {
    AimChoice choice;
    std::wstring head = text;
    // Without '@' the choice keeps first 1 > last 0, which ChoiceFor reads as every frame. With
    // '@', a bad suffix rejects the option.
    if (text.find(L'@') != std::wstring::npos && !SplitFrameSuffix(text, head, choice.first, choice.last)) return false;
    const int index = IndexOfName(head, names);
    if (index < 0) return false;
    choice.value = index + offset;
    list.push_back(choice);
    return true;
}

// "F:ZOOM:FOV:REMOTE" or "F:ZOOM:FOV:REMOTE:split".
bool AddAimView(const std::wstring& text, std::vector<AimViewChange>& views) {
    AimViewChange view;
    const std::vector<std::wstring> f = SplitFields(text, L':');
    int zoomed = 0;
    // The option needs four or five colon fields, with F in 0..LastFrame and the zoom bit 0 or 1.
    if ((f.size() != 4 && f.size() != 5) || !ParseWhole(f[0], 0, LastFrame, view.frame) ||
        !ParseWhole(f[1], 0, 1, zoomed) || !ParseReal(f[2], view.fov) || !ParseReal(f[3], view.remoteFov))
        return false;
    view.zoomed = zoomed != 0;
    view.split = f.size() == 5;
    // Any fifth field other than "split" rejects the option. For example, "10:1:55:30:split"
    // means: from frame 10, zoomed, fov 55, remote fov 30.
    if (view.split && f[4] != L"split") return false;
    views.push_back(view);
    return true;
}

bool AddAimNull(const std::wstring& text, std::vector<AimFrameOverride>& list) {
    AimFrameOverride entry;
    std::wstring head;
    // The kind must be one of AimNullKinds, and a frame range is required.
    if (!SplitFrameSuffix(text, head, entry.first, entry.last) || !ParseNameIn(head, AimNullKinds, entry.kind)) return false;
    list.push_back(entry);
    return true;
}

bool AddAimDt(const std::wstring& text, std::vector<AimFrameOverride>& list) {
    AimFrameOverride entry;
    entry.kind = "dt";
    std::wstring head;
    // A negative dt is rejected. For example, "0.05@100:120" sets the Locals frame time for those
    // frames.
    if (!SplitFrameSuffix(text, head, entry.first, entry.last) || !ParseReal(head, entry.dt) || entry.dt < 0.0) return false;
    list.push_back(entry);
    return true;
}

// "NAME=INDEX" (separator '=') or "NAME@FRAME" (separator '@'): one of the four aiming names and a number.
bool ParseAimName(const std::wstring& text, wchar_t separator, long long maximum, int& name, int& number) {
    std::vector<std::wstring> f;
    if (!SplitExactly(text, separator, 2, f)) return false;
    name = IndexOfName(f[0], AimNames);
    // maximum bounds the number: the callers pass 1000000 for an index and LastFrame for a frame.
    return name >= 0 && ParseWhole(f[1], 0, maximum, number);
}

// Sets one of the aimer's tuning values and marks it as given (AimScenarioOptions::tuningSet).
bool SetAimTuning(const std::wstring& text, int bit, double& value, AimScenarioOptions& aim) {
    // The bits 1, 2, 4 and 8 mark yaw rate, pitch scale, limits and factors. SetUp applies only
    // the values whose bit is set.
    aim.tuningSet |= bit;
    return ParseReal(text, value);
}

// Each row gives a section, a flag, its value form, help text and a parser that returns false to
// reject the value. The first three rows write top-level StandinOptions fields; the rest write
// options.aim.
const std::vector<OptionRow> Rows = {
    {GameThreadSection, "--aim-frames", "A:B", "run the aimer's Update in frames A..B through both call sites (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.aimRanges); }},
    {GameThreadSection, "--takedown-frames", "A:B", "the same, called from the takedown movement type (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.takedownRanges); }},
    {GameThreadSection, "--aim-class", "zb|dlc1", "which aimer class runs (default zb)",
     [](auto& o, auto& v) {
         // An unknown class leaves -1 and rejects the option.
         o.aimVariant = IndexOfName(v, AimClasses);
         return o.aimVariant >= 0;
     }},
    {AimingSection, "--aim-path", "event|call|both", "call sites that run Update in an aim frame (default both, event first)",
     [](auto& o, auto& v) {
         // An unknown name gives -1 + 1 = 0, which is rejected.
         o.aim.path = IndexOfName(v, AimPaths) + 1;
         return o.aim.path > 0;
     }},
    {AimingSection, "--aim-target", "T[@A:B]",
     "which Update runs (in frames A..B): aimer (--aim-class), zb, dlc1,\n"
     "numbered-class, case-function, case-class (decoys need --aim-scenarios)",
     [](auto& o, auto& v) { return AddAimChoice(v, AimTargets, 0, o.aim.targets); }},
    {AimingSection, "--takedown-caller", "C[@A:B]",
     "caller in --takedown-frames: class (default), function, chain4,\n"
     "chain5, case-decoy (the last three need --aim-scenarios)",
     [](auto& o, auto& v) { return AddAimChoice(v, TakedownCallers, 1, o.aim.callers); }},
    {AimingSection, "--aim-scenarios", nullptr, "build the decoy names and classes, a numbered aimer class, takedown chains",
     [](auto& o, auto&) { o.aim.scenarios = true; return true; }},
    {AimingSection, "--aim-yaw-rate", "F", "every aimer's yaw rate (+0xEC; default 90)",
     [](auto& o, auto& v) { return SetAimTuning(v, 1, o.aim.yawRate, o.aim); }},
    {AimingSection, "--aim-pitch-scale", "F", "every aimer's pitch scale (default 2)",
     [](auto& o, auto& v) { return SetAimTuning(v, 2, o.aim.pitchScale, o.aim); }},
    {AimingSection, "--aim-limits", "MIN:MAX", "every aimer's pitch limits (default -30:30)",
     [](auto& o, auto& v) {
         // Bit 4 stands for both limits at once.
         o.aim.tuningSet |= 4;
         return ParseRealPair(v, L':', HUGE_VAL, o.aim.pitchMin, o.aim.pitchMax);
     }},
    {AimingSection, "--aim-factors", "X,Y", "the player input's aim factors (+0x1B4, +0x1B8; default 1,1)",
     [](auto& o, auto& v) {
         o.aim.tuningSet |= 8;
         return ParseRealPair(v, L',', HUGE_VAL, o.aim.aimFactorX, o.aim.aimFactorY);
     }},
    {AimingSection, "--aim-view", "F:Z:FOV:R[:split]",
     "from frame F: zoom bit Z (0/1), view fov, remote view fov R at\n"
     "+0xA0/+0xC8 (0: none; split: at +0xC8 only) (may repeat)",
     [](auto& o, auto& v) { return AddAimView(v, o.aim.views); }},
    {AimingSection, "--aim-null", "owner|limits|locals@A:B", "null aimer +0x74 / +0x88 / frame Locals in frames A..B",
     [](auto& o, auto& v) { return AddAimNull(v, o.aim.overrides); }},
    {AimingSection, "--aim-dt", "DT@A:B", "frame time in the aim frame's Locals in frames A..B",
     [](auto& o, auto& v) { return AddAimDt(v, o.aim.overrides); }},
    {AimingSection, "--aim-name-at", "NAME=INDEX", "put aiming name NAME at that GNames index (null entries before it)",
     [](auto& o, auto& v) {
         int name = -1;
         int index = 0;
         if (!ParseAimName(v, L'=', 1000000, name, index)) return false;
         // A successful parse guarantees name is 0..3, so the slot is in range.
         o.aim.nameAt[name] = index;
         return true;
     }},
    {AimingSection, "--aim-name-late", "NAME@F", "NAME joins the name table (count grows) at frame F",
     [](auto& o, auto& v) { return ParseAimName(v, L'@', LastFrame, o.aim.lateName, o.aim.lateFrame); }},
    {BreakageSection, "--aim-name-far", nullptr, "place wanted aim names beyond the first 50000 names",
     [](auto& o, auto&) { o.aim.nameFar = true; return true; }},
    {BreakageSection, "--wide-aim-names", nullptr, "store the aim names as 16-bit name texts",
     [](auto& o, auto&) { o.aim.wideNames = true; return true; }},
};

// The frame's aim settings (game thread; planned before the frame).
struct AimFrame {
    // Frame.path keeps the option's value.
    int path = 3;                // 1 event, 2 script call, 3 both
    int target = 0;              // standin::AimTarget
    int takedownCaller = 1;      // standin::Takedown used in takedown frames
    bool nullLocals = false;
    // Any negative value leaves the usual dt.
    double dt = -1.0;            // frame time in Locals; < 0: dt
};

struct AimRunValues {            // the results' aim columns of one frame
    int path = 0;                // 0 none, 1 event, 2 script call, 3 both
    double inputBefore = 0, inputAfter = 0, pitchBefore = 0, pitchAfter = 0;
    double fov = 0;
    int zoomed = 0;
    // The value -1 stays when no record was taken.
    double remoteFov = -1;
};

// Frame is rebuilt by PlanFrame and read by EnterFrame of the same frame.
AimFrame Frame;                  // game thread: the current frame's
// Each LeaveFrame pushes exactly one entry, so row i is the i-th frame that was left.
std::vector<AimRunValues> Runs;  // game thread; read after it has ended

const AimRunValues& Row(size_t row) { return Runs[row]; }

// There is one column per AimRunValues field, and each cell formats that field of row i.
const std::vector<ResultColumn> Columns = {
    {"aim_path", [](auto& c, size_t i) { WholeCell(c, Row(i).path); }},
    {"aim_input_before", [](auto& c, size_t i) { RealCell(c, Row(i).inputBefore); }},
    {"aim_input_after", [](auto& c, size_t i) { RealCell(c, Row(i).inputAfter); }},
    {"aim_pitch_before", [](auto& c, size_t i) { RealCell(c, Row(i).pitchBefore); }},
    {"aim_pitch_after", [](auto& c, size_t i) { RealCell(c, Row(i).pitchAfter); }},
    {"aim_fov", [](auto& c, size_t i) { RealCell(c, Row(i).fov); }},
    {"aim_zoomed", [](auto& c, size_t i) { WholeCell(c, Row(i).zoomed); }},
    {"aim_remote_fov", [](auto& c, size_t i) { RealCell(c, Row(i).remoteFov); }},
};

bool InRange(const AimFrameOverride& o, long long frame) { return frame >= o.first && frame <= o.last; }

// Later entries win. For example, with "zb" for all frames and then "case-class@5:9", frame 7
// gives 5 and frame 3 gives 1.
int ChoiceFor(const std::vector<AimChoice>& choices, long long frame, int fallback) {
    int value = fallback;
    for (const AimChoice& c : choices)
        if (c.first > c.last || (frame >= c.first && frame <= c.last)) value = c.value;
    return value;
}

// Before the image is built: the name placements and the scenario objects.
void ShapeImage(const StandinOptions& options, standin::ImageOptions& image) {
    const AimScenarioOptions& aim = options.aim;
    // All four name slots are copied as given, including unset ones.
    for (int i = 0; i < 4; ++i) image.aimNameAt[i] = aim.nameAt[i];
    image.lateAimName = aim.lateName;
    image.aimScenarios = aim.scenarios;
    image.farAimNames = aim.nameFar;
    image.wideAimNames = aim.wideNames;
}

// After the build: yaw rate, pitch scale and limits of every aimer.
bool SetUp(const StandinOptions& options, std::string&) {
    const AimScenarioOptions& aim = options.aim;
    // A value whose bit is clear is passed as NaN, named keep here.
    const float keep = std::nanf("");
    standin::SetAimerTuning((aim.tuningSet & 1) ? static_cast<float>(aim.yawRate) : keep,
                            (aim.tuningSet & 2) ? static_cast<float>(aim.pitchScale) : keep,
                            (aim.tuningSet & 4) ? static_cast<float>(aim.pitchMin) : keep,
                            (aim.tuningSet & 4) ? static_cast<float>(aim.pitchMax) : keep);
    // The aim factors are sent only when --aim-factors was given.
    if (aim.tuningSet & 8) standin::SetInputAimFactors(static_cast<float>(aim.aimFactorX), static_cast<float>(aim.aimFactorY));
    return true;
}

// Before the frame: whether it aims, the view and link changes due, the late name, the frame's settings.
void PlanFrame(const StandinOptions& options, FramePlan& plan) {
    const AimScenarioOptions& aim = options.aim;
    const long long frame = plan.frame;
    plan.takedown = InFrameRanges(options.takedownRanges, frame);
    // Takedown frames always aim, even outside --aim-frames.
    plan.aim = plan.takedown || InFrameRanges(options.aimRanges, frame);
    plan.aimVariant = options.aimVariant;
    // A view change is applied only in the frame equal to its own. Several changes for one frame
    // all apply, in the order they were given.
    for (const AimViewChange& view : aim.views) {
        if (view.frame != frame) continue;
        standin::SetAimersView(view.zoomed, static_cast<float>(view.fov), static_cast<float>(view.remoteFov), view.split);
    }
    // The late name is released only in its frame, and it is logged only when an index comes back.
    if (aim.lateName >= 0 && aim.lateFrame == frame) {
        const int32_t index = standin::ReleaseLateAimName();
        if (index >= 0) Step("game: aim name added to the name table at index %ld in frame %lld", static_cast<long>(index), frame);
    }
    bool owner = true;
    bool limits = true;
    // The reset keeps one frame's overrides and choices from carrying into the next.
    Frame = AimFrame{};
    Frame.path = aim.path;
    // zb and dlc1 are the aimer's own Update with that class; the decoys follow them.
    const int target = ChoiceFor(aim.targets, frame, 0);
    // Target zb (1) or dlc1 (2) only changes the class, giving plan.aimVariant 0 or 1 and the
    // plain aimer. Decoys keep --aim-class's variant, so case-class (5) becomes target 3.
    if (target == 1 || target == 2) plan.aimVariant = target - 1;
    Frame.target = target >= 3 ? target - 2 : 0;
    Frame.takedownCaller = ChoiceFor(aim.callers, frame, 1);
    // Every override whose range holds the frame applies. For dt, the last matching entry wins.
    for (const AimFrameOverride& o : aim.overrides) {
        if (!InRange(o, frame)) continue;
        if (o.kind == "owner") owner = false;
        if (o.kind == "limits") limits = false;
        if (o.kind == "locals") Frame.nullLocals = true;
        if (o.kind == "dt") Frame.dt = o.dt;
    }
    // The links are set in every frame, so they return once a null range has passed.
    standin::SetAimerLinks(owner, limits);
}

void EnterFrame(const FramePlan& plan, standin::FrameInput& input) {
    input.aiming = plan.aim;
    input.aimer = plan.aimVariant;
    // Path 3 runs both call sites with event first, path 2 runs only the script call, and path 1
    // runs only the event.
    input.aimBothPaths = Frame.path == 3;
    input.aimPath = Frame.path == 2 ? standin::ScriptPath::CallFunction : standin::ScriptPath::ProcessEvent;
    input.aimTarget = static_cast<standin::AimTarget>(Frame.target);
    // Outside takedown frames there is no caller, whatever --takedown-caller says.
    input.takedown = plan.takedown ? static_cast<standin::Takedown>(Frame.takedownCaller) : standin::Takedown::None;
    input.aimNullLocals = Frame.nullLocals;
    // A -1 from Frame.dt passes through unchanged.
    input.aimDt = static_cast<float>(Frame.dt);
}

void LeaveFrame(const StandinOptions&, const FramePlan&) {
    AimRunValues values;
    // Before the image is built there is no record, so the row keeps its defaults: path 0 and
    // remote fov -1.
    if (standin::ImageBuilt()) {
        const standin::AimRunRecord r = standin::TakeAimRunRecord();
        values.path = r.path;
        values.inputBefore = r.inputBefore;
        values.inputAfter = r.inputAfter;
        values.pitchBefore = r.pitchBefore;
        values.pitchAfter = r.pitchAfter;
        values.fov = r.fov;
        values.zoomed = r.zoomed;
        values.remoteFov = r.remoteFov;
    }
    Runs.push_back(values);
}

}  // namespace

// Members not named here are value-initialised, so addEvents is null and BuildTimeline skips this
// scenario.
const Scenario AimScenario = {
    .name = "aim",
    .options = &Rows,
    .columns = &Columns,
    .shapeImage = ShapeImage,
    .setUp = SetUp,
    .planFrame = PlanFrame,
    .enterFrame = EnterFrame,
    .leaveFrame = LeaveFrame,
};
