/*
 * Carries the parsed aiming options into the engine at three points: the name placements and the
 * scenario flag before the image build, every aimer's tuning once after it, and each frame's due
 * view changes, late name and target, caller and overrides. PrepareAimFrame fills a FramePlan that
 * ApplyAimFrame turns into the frame input.
 */
#include "AimScenario.h"

#include <cmath>

#include "EngineBridge.h"
#include "HostImage.h"
#include "StandinLog.h"

namespace {

bool InRange(const AimFrameOverride& o, long long frame) { return frame >= o.first && frame <= o.last; }

// The last matching entry wins: with {3 for all frames (first 1 > last 0)} then {4 for 10..20},
// frame 15 gives 4 and frame 5 gives 3; with no match the fallback stands.
int ChoiceFor(const std::vector<AimChoice>& choices, long long frame, int fallback) {
    int value = fallback;
    for (const AimChoice& c : choices)
        if (c.first > c.last || (frame >= c.first && frame <= c.last)) value = c.value;
    return value;
}

}  // namespace

void ApplyAimImageOptions(const AimScenarioOptions& aim, standin::ImageOptions& image) {
    for (int i = 0; i < 4; ++i) image.aimNameAt[i] = aim.nameAt[i];
    image.lateAimName = aim.lateName;
    image.aimScenarios = aim.scenarios;
}

void ApplyAimSetup(const AimScenarioOptions& aim) {
    // A NaN, named keep, goes in for each value whose tuningSet bit is unset; bit 4 covers both
    // pitch limits.
    const float keep = std::nanf("");
    standin::SetAimerTuning((aim.tuningSet & 1) ? static_cast<float>(aim.yawRate) : keep,
                            (aim.tuningSet & 2) ? static_cast<float>(aim.pitchScale) : keep,
                            (aim.tuningSet & 4) ? static_cast<float>(aim.pitchMin) : keep,
                            (aim.tuningSet & 4) ? static_cast<float>(aim.pitchMax) : keep);
    if (aim.tuningSet & 8) standin::SetInputAimFactors(static_cast<float>(aim.aimFactorX), static_cast<float>(aim.aimFactorY));
}

void PrepareAimFrame(const AimScenarioOptions& aim, long long frame, FramePlan& plan) {
    for (const AimViewChange& view : aim.views) {
        if (view.frame != frame) continue;
        standin::SetAimersView(view.zoomed, static_cast<float>(view.fov), static_cast<float>(view.remoteFov), view.split);
    }
    // The late name is released only in its one frame, and a negative index is not logged.
    if (aim.lateName >= 0 && aim.lateFrame == frame) {
        const int32_t index = standin::ReleaseLateAimName();
        if (index >= 0) Step("game: aim name added to the name table at index %ld in frame %lld", static_cast<long>(index), frame);
    }
    // Links start intact every frame and only an override covering this frame cuts them, so they
    // come back once its range ends.
    bool owner = true;
    bool limits = true;
    plan.aimPath = aim.path;
    // zb and dlc1 are the aimer's own Update with that class; the decoys follow them.
    const int target = ChoiceFor(aim.targets, frame, 0);
    // Targets 1 and 2 pick the aimer variant and leave aimTarget 0; 3 to 5 become targets 1 to 3;
    // for target 0 or 3 and up, aimVariant keeps whatever the plan already held.
    if (target == 1 || target == 2) plan.aimVariant = target - 1;
    plan.aimTarget = target >= 3 ? target - 2 : 0;
    plan.takedownCaller = ChoiceFor(aim.callers, frame, 1);
    plan.aimNullLocals = false;
    plan.aimDt = -1.0;
    for (const AimFrameOverride& o : aim.overrides) {
        if (!InRange(o, frame)) continue;
        if (o.kind == "owner") owner = false;
        if (o.kind == "limits") limits = false;
        if (o.kind == "locals") plan.aimNullLocals = true;
        if (o.kind == "dt") plan.aimDt = o.dt;
    }
    standin::SetAimerLinks(owner, limits);
}

void ApplyAimFrame(const FramePlan& plan, standin::FrameInput& input) {
    // Path 3 sets the both flag and keeps ProcessEvent as the first call site; only path 2 selects
    // CallFunction.
    input.aimBothPaths = plan.aimPath == 3;
    input.aimPath = plan.aimPath == 2 ? standin::ScriptPath::CallFunction : standin::ScriptPath::ProcessEvent;
    input.aimTarget = static_cast<standin::AimTarget>(plan.aimTarget);
    if (plan.takedown) input.takedown = static_cast<standin::Takedown>(plan.takedownCaller);
    input.aimNullLocals = plan.aimNullLocals;
    input.aimDt = static_cast<float>(plan.aimDt);
}

AimRunValues TakeAimRunValues() {
    AimRunValues values;
    if (!standin::ImageBuilt()) return values;
    const standin::AimRunRecord r = standin::TakeAimRunRecord();
    values.path = r.path;
    values.inputBefore = r.inputBefore;
    values.inputAfter = r.inputAfter;
    values.pitchBefore = r.pitchBefore;
    values.pitchAfter = r.pitchAfter;
    values.fov = r.fov;
    values.zoomed = r.zoomed;
    values.remoteFov = r.remoteFov;
    return values;
}
