/*
 * Carries the strictness options into the host image and into each frame's engine input.
 * ShapeImage copies the mouse name number and the extra camera count before the image is built. On
 * the game thread, PlanFrame works out the frame's dt, obstruction flag, mouse keys and extra
 * camera into file-scope variables. EnterFrame copies these into the engine input, and LeaveFrame
 * records the dt for the results column. The jittered dt and the extra camera depend only on the
 * options and the frame number.
 */
#include "StrictOptions.h"

#include <cstdint>

#include "EngineBridge.h"
#include "HostImage.h"
#include "Options.h"
#include "Scenario.h"

namespace {

// The positions match the standin::MouseKeys values that the index is cast to in PlanFrame.
const char* const MouseKeyKinds[] = {"own", "swapped", "other-number"};  // StrictOptions::mouseKeys 0, 1, 2

const std::vector<OptionRow> Rows = {
    {StrictnessSection, "--mouse-name-number", "N", "FName number of the MouseX / MouseY key names (default 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 1000000, o.strict.mouseNameNumber); }},
    {StrictnessSection, "--mouse-keys", "own|swapped|other-number",
     "keys the mouse counts arrive under: their own (default);\n"
     "swapped (MouseX bound to aLookUp, MouseY to aTurn); other-number (own\n"
     "axes, but a key with the mouse name's index and another number)",
     [](auto& o, auto& v) {
         // An unknown name stores -1, and the row reports failure.
         o.strict.mouseKeys = IndexOfName(v, MouseKeyKinds);
         return o.strict.mouseKeys >= 0;
     }},
    {StrictnessSection, "--obstruction-null", "A:B", "frames A..B: the stock obstruction function returns null (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.strict.obstructionNull); }},
    {StrictnessSection, "--dt-jitter", "SEED:F",
     "each frame's dt is dt x (1 + F x u), u in -1..1 from the seed (0 <= F < 1);\n"
     "the dt results column shows it",
     [](auto& o, auto& v) {
         std::vector<std::wstring> f;
         // For "12345:0.1" the seed is 12345 and F is 0.1. F below 1 keeps the factor 1 + F x u
         // above 0, so dt stays positive.
         return SplitExactly(v, L':', 2, f) && ParseWhole(f[0], 0, Word, o.strict.dtJitterSeed) &&
                ParseReal(f[1], o.strict.dtJitter) && o.strict.dtJitter >= 0.0 && o.strict.dtJitter < 1.0;
     }},
    {StrictnessSection, "--extra-cameras", "N",
     "N more chase cameras (0..14): odd frames update them in turn, even\n"
     "frames camera 0 (more objects need a camera slot than a plug-in may keep)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 14, o.strict.extraCameras); }},
    {StrictnessSection, "--aim-with-camera", "0|1", "aim frames also run the chase camera's update, right after the aimer",
     [](auto& o, auto& v) { return ParseSwitch(v, o.strict.aimWithCamera); }},
    {StrictnessSection, "--prehook-late-frame", "F",
     "apply --prehook-late-slot / --prehook-late-callsite on the game thread\n"
     "right before frame F, instead of at the plug-in's performance-counter call",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.strict.latePreHooksFrame); }},
};

// Game thread: the current frame's.
standin::MouseKeys Keys = standin::MouseKeys::Own;
bool ChaseWhileAiming = false;
bool ObstructionNull = false;
int ExtraCamera = -1;          // the extra chase camera (2, 3, ...) the frame updates, or -1
std::vector<double> FrameDts;  // game thread; read after it has ended

// Row i reads FrameDts[i], and LeaveFrame pushes one value per frame.
const std::vector<ResultColumn> Columns = {
    // The frame time the engine was given (varies with --dt-jitter).
    {"dt", [](auto& c, size_t i) { RealCell(c, FrameDts[i]); }},
};

// splitmix64: a fixed, portable sequence, so a seed names the same frame times on every machine.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The frame time of a frame: dt, or dt with the seeded jitter (the same for the same seed and frame).
double FrameDt(const StrictOptions& options, double dt, long long frame) {
    if (options.dtJitter <= 0.0) return dt;
    // The seed is mixed first and the frame number is mixed in after, so a frame's value depends
    // on the seed and frame only, not on earlier frames.
    const uint64_t bits = Mix(Mix(options.dtJitterSeed) ^ static_cast<uint64_t>(frame));
    // The top 53 bits divided by 2^53 give 0..1 (below 1), then x2 - 1 gives -1..1. With u = -0.5,
    // F = 0.1 and dt 0.016, the frame gets 0.0152.
    const double u = static_cast<double>(bits >> 11) / 9007199254740992.0 * 2.0 - 1.0;   // -1 .. 1
    return dt * (1.0 + options.dtJitter * u);
}

int FrameExtraCamera(const StrictOptions& options, long long frame) {
    if (options.extraCameras <= 0 || frame % 2 == 0) return -1;
    // Camera numbers start at 2. With 3 extra cameras, frames 1, 3, 5 and 7 update cameras 2, 3, 4
    // and 2, and even frames leave the camera alone.
    return 2 + static_cast<int>((frame / 2) % options.extraCameras);
}

void ShapeImage(const StandinOptions& options, standin::ImageOptions& image) {
    image.mouseNameNumber = options.strict.mouseNameNumber;
    image.extraChaseCameras = options.strict.extraCameras;
}

void PlanFrame(const StandinOptions& options, FramePlan& plan) {
    // Scenarios after this one in the list see the jittered dt in the plan.
    plan.dt = FrameDt(options.strict, plan.dt, plan.frame);
    ObstructionNull = InFrameRanges(options.strict.obstructionNull, plan.frame);
    ExtraCamera = FrameExtraCamera(options.strict, plan.frame);
    Keys = static_cast<standin::MouseKeys>(options.strict.mouseKeys);
    ChaseWhileAiming = options.strict.aimWithCamera;
}

void EnterFrame(const FramePlan&, standin::FrameInput& input) {
    input.mouseKeys = Keys;
    input.chaseWhileAiming = ChaseWhileAiming;
    input.obstructionNull = ObstructionNull;
    // Only odd frames with extra cameras override the camera; otherwise input.camera keeps what it
    // already held.
    if (ExtraCamera >= 0) input.camera = ExtraCamera;
}

void LeaveFrame(const StandinOptions&, const FramePlan& plan) { FrameDts.push_back(plan.dt); }

}  // namespace

const Scenario StrictScenario = {
    .name = "strict",
    .options = &Rows,
    .columns = &Columns,
    .shapeImage = ShapeImage,
    .planFrame = PlanFrame,
    .enterFrame = EnterFrame,
    .leaveFrame = LeaveFrame,
};
