// The aim frame: which "Update" runs, through which call site, called from where, with which Locals,
// and what the results show of it. Also the aimer and name-table changes a scenario makes while the
// game runs. The objects come from EngineData.cpp (ImageOptions::aimScenarios).
#include <atomic>
#include <cmath>

#include "EngineInternal.h"
#include "HostLayout.h"

namespace standin {

// Extra aimers, Update nodes and takedown nodes that a scenario adds. A zero member means that
// object was not built: TargetOf then falls back to the aimer's own Update, and
// IsScenarioAimerUpdate cannot match it.
AimScenarioObjects AimExtras{};

namespace {

AimRunRecord Record{};          // the current frame's record; game thread
uint32_t CaptureObject = 0;     // the aimer whose values NoteScriptEnd takes next; 0: none pending

struct AimCall {
    uint32_t aimer;
    uint32_t function;
};

// Aimer 1 is chosen only when in.aimer equals 1; any other value gives aimer 0. An alternate
// target applies only when its function node is nonzero, otherwise the aimer's own Update runs.
// CaseFunction always runs on aimer 0.
AimCall TargetOf(const FrameInput& in) {
    const HostObjects& o = Engine.objects;
    const int a = in.aimer == 1 ? 1 : 0;
    const AimCall own{o.aimer[a], o.updateFunction[a]};
    switch (in.aimTarget) {
    case AimTarget::NumberedClass: return AimExtras.numberedUpdate ? AimCall{AimExtras.numberedAimer, AimExtras.numberedUpdate} : own;
    case AimTarget::CaseFunction: return AimExtras.caseFunction ? AimCall{o.aimer[0], AimExtras.caseFunction} : own;
    case AimTarget::CaseClass: return AimExtras.caseClassUpdate ? AimCall{AimExtras.caseClassAimer, AimExtras.caseClassUpdate} : own;
    case AimTarget::Aimer: break;
    }
    return own;
}

// A takedown choice overrides the path. With none, the CallFunction path gets the aim tick
// function as the previous node and the ProcessEvent path gets 0.
uint32_t PreviousNodeFor(const FrameInput& in, ScriptPath path) {
    switch (in.takedown) {
    case Takedown::Direct: return Engine.objects.takedownClass;
    case Takedown::Nested: return Engine.takedownFunction;
    case Takedown::Chain4: return AimExtras.takedownChain4;
    case Takedown::Chain5: return AimExtras.takedownChain5;
    case Takedown::CaseDecoy: return AimExtras.caseTakedownFunction;
    case Takedown::None: break;
    }
    return path == ScriptPath::CallFunction ? Engine.aimTickFunction : 0;
}

// Only bit 0 of the zoom byte counts. remoteFov stays -1 unless both remote links hold the same
// nonzero object, so a split made by SetAimersView reads as -1.
void RecordView(uint32_t aimer) {
    Record.zoomed = Field<uint8_t>(aimer, AimZoomed) & 1;
    const uint32_t view = Field<uint32_t>(aimer, AimView);
    Record.fov = view ? Field<float>(view, ViewFov) : 0.0f;
    Record.remoteFov = -1.0f;
    if (!view) return;
    const uint32_t remote = Field<uint32_t>(view, ViewRemoteB);
    if (remote && remote == Field<uint32_t>(view, ViewRemoteA)) Record.remoteFov = Field<float>(remote, ViewFov);
}

template <class F>
void ForEachAimer(F f) {
    uint32_t aimers[4];
    AimerObjects(aimers);
    for (uint32_t aimer : aimers)
        if (aimer) f(aimer);
}

}  // namespace

void AimerObjects(uint32_t out[4]) {
    out[0] = Engine.objects.aimer[0];
    out[1] = Engine.objects.aimer[1];
    out[2] = AimExtras.numberedAimer;
    out[3] = AimExtras.caseClassAimer;
}

// A negative aimDt falls back to the frame's dt. Record.path is 1 for ProcessEvent alone, 2 for
// CallFunction alone and 3 for both. The before values come through NoteScriptEnd during the first
// run only. The after values and the view are read before the second run, so that run leaves the
// record untouched.
void AimingFrame(const FrameInput& in) {
    const AimCall call = TargetOf(in);
    const float dt = in.aimDt >= 0.0f ? in.aimDt : in.dt;
    const ScriptPath first = in.aimPath;
    Record = AimRunRecord{};
    Record.path = in.aimBothPaths ? 3 : (first == ScriptPath::ProcessEvent ? 1 : 2);
    CaptureObject = call.aimer;
    RunScriptFunction(first, call.aimer, call.function, dt, PreviousNodeFor(in, first), in.aimNullLocals);
    CaptureObject = 0;
    Record.inputAfter = Field<float>(call.aimer, AimYawInput);
    Record.pitchAfter = Field<float>(call.aimer, AimPitchValue);
    RecordView(call.aimer);
    if (!in.aimBothPaths) return;
    const ScriptPath other = first == ScriptPath::CallFunction ? ScriptPath::ProcessEvent : ScriptPath::CallFunction;
    RunScriptFunction(other, call.aimer, call.function, dt, PreviousNodeFor(in, other), in.aimNullLocals);
}

// True only for the three scenario pairs of node and object. A zero node is rejected first, so
// scenario objects that were not built never match.
bool IsScenarioAimerUpdate(uint32_t node, uint32_t object) {
    if (!node) return false;
    const AimScenarioObjects& x = AimExtras;
    return (node == x.numberedUpdate && object == x.numberedAimer) ||
           (node == x.caseFunction && object == Engine.objects.aimer[0]) ||
           (node == x.caseClassUpdate && object == x.caseClassAimer);
}

// Clearing CaptureObject makes this fire once per frame; later script ends on the same aimer,
// nested or not, leave the before values alone.
void NoteScriptEnd(uint32_t object) {
    if (!CaptureObject || object != CaptureObject) return;
    Record.inputBefore = Field<float>(object, AimYawInput);
    Record.pitchBefore = Field<float>(object, AimPitchValue);
    CaptureObject = 0;
}

AimRunRecord TakeAimRunRecord() {
    const AimRunRecord taken = Record;
    Record = AimRunRecord{};
    return taken;
}

// A NaN argument leaves that value unchanged. The pitch scale needs a params object with an inner
// object, and the pitch limits need a limits object.
void SetAimerTuning(float yawRate, float pitchScale, float pitchMin, float pitchMax) {
    if (!ImageBuilt()) return;
    ForEachAimer([&](uint32_t aimer) {
        if (!std::isnan(yawRate)) Field<float>(aimer, AimYawRate) = yawRate;
        const uint32_t params = Field<uint32_t>(aimer, AimParams);
        const uint32_t inner = params ? Field<uint32_t>(params, ParamsInner) : 0;
        if (inner && !std::isnan(pitchScale)) Field<float>(inner, InnerPitchScale) = pitchScale;
        const uint32_t limits = Field<uint32_t>(aimer, AimLimits);
        if (limits && !std::isnan(pitchMin)) Field<float>(limits, LimitsPitchMin) = pitchMin;
        if (limits && !std::isnan(pitchMax)) Field<float>(limits, LimitsPitchMax) = pitchMax;
    });
}

void SetInputAimFactors(float x, float y) {
    if (!ImageBuilt()) return;
    Field<float>(Engine.objects.playerInput, InputAimFactors) = x;
    Field<float>(Engine.objects.playerInput, InputAimFactors + 4) = y;
}

// The static arrays keep the last nonzero owner and limits pointer of each aimer slot, so passing
// false and later true restores them. A slot whose field was never nonzero stays 0.
void SetAimerLinks(bool owner, bool limits) {
    if (!ImageBuilt()) return;
    static uint32_t savedOwner[4] = {};
    static uint32_t savedLimits[4] = {};
    uint32_t aimers[4];
    AimerObjects(aimers);
    for (int i = 0; i < 4; ++i) {
        if (!aimers[i]) continue;
        uint32_t& ownerField = Field<uint32_t>(aimers[i], AimOwner);
        uint32_t& limitsField = Field<uint32_t>(aimers[i], AimLimits);
        if (ownerField) savedOwner[i] = ownerField;
        if (limitsField) savedLimits[i] = limitsField;
        ownerField = owner ? savedOwner[i] : 0;
        limitsField = limits ? savedLimits[i] : 0;
    }
}

// A positive remoteFov attaches the remote view to both links, or only to ViewRemoteB when
// remoteSplit is set. Zero or less detaches both links and leaves the remote object's fov
// unchanged.
void SetAimersView(bool zoomed, float fov, float remoteFov, bool remoteSplit) {
    if (!ImageBuilt()) return;
    uint32_t aimers[4];
    AimerObjects(aimers);
    for (int i = 0; i < 4; ++i) {
        if (!aimers[i]) continue;
        const uint32_t view = Field<uint32_t>(aimers[i], AimView);
        if (!view) continue;
        // The first two aimers have a remote view object of their own; the others share the first one's.
        const uint32_t remote = Engine.objects.aimerRemoteView[i < 2 ? i : 0];
        uint8_t& bits = Field<uint8_t>(aimers[i], AimZoomed);
        bits = static_cast<uint8_t>(zoomed ? (bits | 1) : (bits & ~1));
        Field<float>(view, ViewFov) = fov;
        const bool attached = remoteFov > 0.0f;
        if (attached) Field<float>(remote, ViewFov) = remoteFov;
        Field<uint32_t>(view, ViewRemoteB) = attached ? remote : 0;
        Field<uint32_t>(view, ViewRemoteA) = attached && !remoteSplit ? remote : 0;
    }
}

// Returns the released index, or -1 when the image is not built or nothing is pending. Resetting
// lateNameIndex makes the next call return -1.
int32_t ReleaseLateAimName() {
    const int32_t index = AimExtras.lateNameIndex;
    if (!ImageBuilt() || index < 0) return -1;
    const uint32_t data = At<uint32_t>(GNamesDataAddress);
    // Entry first, count after: a reader that sees the larger count finds the entry in place.
    At<uint32_t>(data + 4 * static_cast<uint32_t>(AimExtras.lateNameIndex)) = AimExtras.lateNameEntry;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    At<int32_t>(GNamesCountAddress) = AimExtras.fullNameCount;
    AimExtras.lateNameIndex = -1;
    return index;
}

}  // namespace standin
