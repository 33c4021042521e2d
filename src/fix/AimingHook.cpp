/*
 * Feeds the mouse counts into the game's aimer objects. The assembly entry stands in for
 * ProcessInternal: it runs the engine's call first. It then calls AimUpdateHasRun only when the
 * frame's Node carries the "Update" name index. AimUpdateHasRun checks that the Node's Outer is
 * one of the two aimer classes and that no takedown is on the caller's chain, then calls
 * ApplyMouseToAimer. That takes the counts gathered since this aimer's last frame from its input
 * slot and scales them by sensitivity, game slider and zoom ratio. It writes the results into the
 * aimer's yaw input and pitch value, and pushes trace records when tracing is on.
 */
#include "fix/AimingHook.h"
#include "verify/GuardedRead.h"
#include "fix/AimNames.h"
#include "fix/HookRules.h"
#include "fix/InputFrames.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t TraceKindAim = 5;
constexpr uint32_t AimTraceRun = 0x1;       // one per aim computation
constexpr uint32_t AimTraceTakedown = 0x4;  // "Update" left alone inside a takedown
constexpr uint32_t AimTraceDetails = 0x8;   // pitch scale and zoom, after a run record with Y counts
constexpr int TakedownChainObjects = 4;     // the caller's Node and up to three of its Outers

constexpr double DegreesPerBaseCount = 0.169;
constexpr double HalfDegreeInRadians = 0.008726646259971648;  // pi / 360: half a field-of-view angle
constexpr double HostYawUnitsPerRateSecond = 182.041666;      // the aimer script's own degrees-to-units factor
constexpr float FactorLow = 0.01f;          // game slider and aim factors are used only inside these
constexpr float FactorHigh = 20.0f;
constexpr float FrameTimeHigh = 0.5f;
constexpr float FieldOfViewLow = 1.0f;
constexpr float FieldOfViewHigh = 170.0f;
constexpr float YawRateLow = 0.01f;
constexpr float YawRateHigh = 100000.0f;
constexpr float PitchScaleLow = 1.0f;
constexpr float PitchScaleHigh = 360.0f;

bool Between(float value, float low, float high) { return value > low && value < high; }  // NaN fails

// An index of -1 (not yet found by FindAimNames) never matches, so nothing is recognised before
// the scan finds the name. The name number must be 0, so a numbered variant of the same name is
// not taken.
bool Matches(const void* object, AimName name) {
    const int32_t index = AimNameIndices[name].load(std::memory_order_relaxed);
    return index >= 0 && HostFieldValue<int32_t>(object, UObjectField::NameIndex) == index &&
           HostFieldValue<int32_t>(object, UObjectField::NameNumber) == 0;
}

// The object's 32-bit address, used only as the trace record's tag.
uint32_t AddressTag(const void* object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

// Checks the caller's Node, then its Outer, its Outer's Outer and one more, stopping early at a
// null. With TakedownChainObjects = 4 the loop checks at most four objects.
bool CalledFromTakedown(const void* frame) {
    const void* previous = HostFieldValue<const void*>(frame, FFrameField::PreviousFrame);
    const void* caller = previous != nullptr ? HostFieldValue<const void*>(previous, FFrameField::Node) : nullptr;
    for (int n = 0; n < TakedownChainObjects && caller != nullptr; ++n) {
        if (Matches(caller, AimNameTakedown)) return true;
        caller = HostFieldValue<const void*>(caller, UObjectField::Outer);
    }
    return false;
}

struct ZoomResult {
    double ratio;
    float fov;  // the view's field of view; 0 without a view object
};

// The remembered field of view follows the remote view when it is usable, else the view itself while
// not zoomed; a zoomed view is compared against it.
ZoomResult ZoomRatio(uint8_t* aimer, const CameraSettings& settings, CameraInputSlot& slot) {
    // The remote view counts only when both link fields point to the same object. The remembered
    // field of view follows the remote view, or else the unzoomed view. So while zoomed the slot
    // still holds the wider angle.
    const bool zoomed = (HostFieldValue<uint8_t>(aimer, AimerField::ZoomFlags) & AimerField::ZoomedBit) != 0;
    const void* view = HostFieldValue<const void*>(aimer, AimerField::View);
    const float fov = view != nullptr ? HostFieldValue<float>(view, AimerField::ViewFieldOfView) : 0.0f;
    const bool fovValid = view != nullptr && Between(fov, FieldOfViewLow, FieldOfViewHigh);
    const void* remote = nullptr;
    if (view != nullptr) {
        const void* b = HostFieldValue<const void*>(view, AimerField::ViewLinkB);
        if (b != nullptr && b == HostFieldValue<const void*>(view, AimerField::ViewLinkA)) remote = b;
    }
    const float remoteFov = remote != nullptr ? HostFieldValue<float>(remote, AimerField::ViewFieldOfView) : 0.0f;
    if (remote != nullptr && Between(remoteFov, FieldOfViewLow, FieldOfViewHigh)) {
        slot.SlotFieldOfView = remoteFov;
    } else if (!zoomed && fovValid) {
        slot.SlotFieldOfView = fov;
    }
    double ratio = 1.0;
    // Example: remembered 90, zoomed view 45 gives tan(22.5°)/tan(45°) ≈ 0.414, so counts turn the
    // aim 0.414 times as far. When the view is not narrower than the remembered angle, or
    // ZoomMatch is off, the ratio stays 1.
    if (settings.ZoomMatch && fovValid && slot.SlotFieldOfView > fov) {
        ratio = std::tan(fov * HalfDegreeInRadians) / std::tan(slot.SlotFieldOfView * HalfDegreeInRadians);
    }
    if (zoomed) ratio *= settings.AimZoomed;
    return ZoomResult{ratio, fov};
}

void ApplyYaw(uint8_t* aimer, const CameraSettings& settings, CameraInputSlot& slot, int64_t dX, double ratio,
              float dt, float yawBefore, float rate) {
    // The counts are converted to rotation units. The fraction is kept in the slot, so small moves
    // add up across frames. trunc goes toward zero: a total of 3.7 gives 3 now with 0.7 carried,
    // and -2.4 gives -2 with -0.4 carried.
    const double units = AimDegreesPerCount(settings, AxisX) * static_cast<double>(dX) * ratio * RotationUnitsPerDegree;
    const double total = AxisInvertFactor(AxisX) * units + slot.SlotYawRemainder;
    const double whole = std::trunc(total);
    slot.SlotYawRemainder = total - whole;
    if (whole == 0.0) return;
    // The script turns by trunc(input x M): half a unit of margin from a zero input keeps a float
    // rounding down from losing the whole unit.
    const double m = static_cast<double>(rate) * static_cast<double>(dt) * HostYawUnitsPerRateSecond;
    // The input is chosen so that trunc(input × m) is the turn the script would have made plus
    // whole. Example: yawBefore 0, whole 3: n = 3.5, the input written is 3.5 / m, and the script
    // turns trunc(3.5) = 3 units.
    double n = static_cast<double>(yawBefore) * m + whole;
    if (yawBefore == 0.0f) n += whole > 0.0 ? 0.5 : -0.5;
    HostField<float>(aimer, AimerField::YawInput) = static_cast<float>(n / m);
    AddToCounter(FixCounters.AimYawDegrees, std::fabs(whole) / RotationUnitsPerDegree);
}

// Returns 0 when either link is null. ApplyPitch then rejects it, since |0| is not inside (1,
// 360).
float PitchScale(const uint8_t* aimer) {
    const void* owner = HostFieldValue<const void*>(aimer, AimerField::PitchScaleOwner);
    const void* holder = owner != nullptr ? HostFieldValue<const void*>(owner, AimerField::PitchScaleHolder) : nullptr;
    return holder != nullptr ? HostFieldValue<float>(holder, AimerField::PitchScale) : 0.0f;
}

void ApplyPitch(uint8_t* aimer, const CameraSettings& settings, int64_t dY, double ratio, float pitchBefore,
                float scale) {
    const void* limits = HostFieldValue<const void*>(aimer, AimerField::Limits);
    const float low = HostFieldValue<float>(limits, AimerField::LimitsPitchMin);
    const float high = HostFieldValue<float>(limits, AimerField::LimitsPitchMax);
    // !(high > low) also refuses NaN limits. A rejected scale or range leaves the pitch value as
    // the game set it.
    if (!Between(std::fabs(scale), PitchScaleLow, PitchScaleHigh) || !(high > low)) return;
    const double degrees = AimDegreesPerCount(settings, AxisY) * static_cast<double>(dY) * ratio * AxisInvertFactor(AxisY);
    // Degrees are divided by the scale and clamped into [low, high]. Unlike yaw, no remainder is
    // kept: the fractional value is written directly.
    double v = static_cast<double>(pitchBefore) + degrees / static_cast<double>(scale);
    if (v < low) v = low;
    if (v > high) v = high;
    HostField<float>(aimer, AimerField::PitchValue) = static_cast<float>(v);
}

}  // namespace

// The game's aim sensitivity for the axis lies 4 bytes after the X field. It multiplies in only
// when the guarded read succeeds and the value lies inside (0.01, 20). Example: Global 1, axis
// sensitivity 1, slider factor 1 gives 0.169 degrees per count.
double AimDegreesPerCount(const CameraSettings& settings, int axis) {
    double factor = GameSliderFactor(settings);
    float aim = 0.0f;
    if (settings.UseGameSlider && ReadGuardedField(LastPlayerInput, PlayerInputField::AimSensitivityX + 4 * axis, aim) &&
        Between(aim, FactorLow, FactorHigh))
        factor *= aim;
    const double sensitivity = axis == AxisX ? settings.AimX : settings.AimY;
    return ((settings.Global * DegreesPerBaseCount) * sensitivity) * factor;
}

void ApplyMouseToAimer(void* aimerObject, void* frame, uint32_t flags) {
    uint8_t* aimer = static_cast<uint8_t*>(aimerObject);
    const CameraSettings* settings = LoadSettings();
    // Every switch must be on, and the aimer must have its Required and Limits objects. ApplyPitch
    // reads Limits without a further check.
    if (settings == nullptr || !settings->DirectCamera || !settings->RawAim || !IsRawCameraEnabled()) return;
    if (HostFieldValue<const void*>(aimer, AimerField::Required) == nullptr) return;
    if (HostFieldValue<const void*>(aimer, AimerField::Limits) == nullptr) return;
    const void* locals = HostFieldValue<const void*>(frame, FFrameField::Locals);
    if (locals == nullptr) return;
    // The frame's first local is the script's frame time. Between excludes 0, so a zero or
    // negative time is refused.
    const float dt = *static_cast<const float*>(locals);
    if (!Between(dt, 0.0f, FrameTimeHigh)) {
        // The aimer ran in this frame all the same: it keeps its place, and its counts wait for its next frame.
        if (dt > 0.0f) BeginObjectUpdate(aimer, NowSeconds(), dt);
        return;
    }

    const double now = NowSeconds();
    LastAimTime = now;
    CameraInputSlot& slot = BeginObjectUpdate(aimer, now, dt);
    // Counts are taken as the difference from this aimer's remembered totals, and the totals are
    // stored at once. Each count therefore reaches an aimer only once, however often it runs.
    const int64_t dX = TakenCountSumX - slot.SlotBaseX;
    const int64_t dY = TakenCountSumY - slot.SlotBaseY;
    slot.SlotBaseX = TakenCountSumX;
    slot.SlotBaseY = TakenCountSumY;
    FixCounters.AimFrames.fetch_add(1, std::memory_order_relaxed);

    const ZoomResult zoom = ZoomRatio(aimer, *settings, slot);
    FixCounters.AimZoom.store(zoom.ratio, std::memory_order_relaxed);

    const float yawBefore = HostFieldValue<float>(aimer, AimerField::YawInput);
    const float pitchBefore = HostFieldValue<float>(aimer, AimerField::PitchValue);
    const float rate = HostFieldValue<float>(aimer, AimerField::YawRate);
    // The rate must be in range before ApplyYaw: m divides the input there, and with dt > 0
    // checked above m cannot be zero.
    if (dX != 0 && Between(rate, YawRateLow, YawRateHigh))
        ApplyYaw(aimer, *settings, slot, dX, zoom.ratio, dt, yawBefore, rate);
    // The scale is read only when pitch moves; the trace shows it too.
    const float scale = dY != 0 ? PitchScale(aimer) : 0.0f;
    if (dY != 0) ApplyPitch(aimer, *settings, dY, zoom.ratio, pitchBefore, scale);

    if (!TraceIsActive()) return;
    // The run record holds the frame time, both counts, the rate, and yaw and pitch before and
    // after. A details record follows only when Y moved.
    const float run[TraceValueCount] = {dt, static_cast<float>(dX), static_cast<float>(dY), rate, yawBefore,
                                        HostFieldValue<float>(aimer, AimerField::YawInput), pitchBefore,
                                        HostFieldValue<float>(aimer, AimerField::PitchValue)};
    TracePush(TraceKindAim, flags | AimTraceRun, AddressTag(aimer), run);
    if (dY == 0) return;
    const float details[TraceValueCount] = {scale, static_cast<float>(zoom.ratio), zoom.fov,
                                            static_cast<float>(slot.SlotFieldOfView), 0, 0, 0, 0};
    TracePush(TraceKindAim, flags | AimTraceDetails, AddressTag(aimer), details);
}

extern "C" void __cdecl AimUpdateHasRun(void* object, void* frame) {
    const void* node = HostFieldValue<const void*>(frame, FFrameField::Node);
    if (node == nullptr || !Matches(node, AimNameUpdate)) return;
    const void* cls = HostFieldValue<const void*>(node, UObjectField::Outer);
    if (cls == nullptr) return;
    uint32_t variant = 0;
    // The variant times 2 gives the flags AimVariantZB (0) and AimVariantDLC1 (2). A takedown adds
    // AimTraceTakedown (4) and records zeros instead of applying counts.
    if (Matches(cls, AimNameZBAimer)) {
        variant = 0;
    } else if (Matches(cls, AimNameDLC1Aimer)) {
        variant = 1;
    } else {
        return;
    }
    if (CalledFromTakedown(frame)) {
        if (!TraceIsActive()) return;
        const float none[TraceValueCount] = {0, 0, 0, 0, 0, 0, 0, 0};
        TracePush(TraceKindAim, variant * 2 + AimTraceTakedown, AddressTag(object), none);
        return;
    }
    ApplyMouseToAimer(object, frame, variant * 2);
}

// ProcessInternalHook (thiscall: object in ECX, frame and result on the stack, 8 bytes popped).
// The object is kept on the stack across the engine's call; EAX and every callee-saved register are
// returned as ProcessInternal left them; only ECX and EDX, which carry nothing back, serve as scratch.
extern "C" const HostAddress OrvaneProcessInternalEntry = HostFunctionAddress::ProcessInternal;
// The assembly below hard-codes these two offsets, so a change to either stops the build here.
static_assert(FFrameField::Node == 0x10 && UObjectField::NameIndex == 0x28, "offsets used by the entry code below");

// Stack walk: the object (ECX) is pushed, then result and frame are pushed again for the thiscall,
// which pops those 8 bytes. Frame then lies at 8(%esp). A Node whose name index equals
// AimNameIndices[0] goes to AimUpdateHasRun(object, frame) with EAX saved around the call. The
// final ret $8 pops the caller's two arguments.
asm(R"(
    .text
    .globl _OrvaneProcessInternalHook
_OrvaneProcessInternalHook:
    pushl %ecx
    pushl 12(%esp)
    pushl 12(%esp)
    call *_OrvaneProcessInternalEntry
    movl _AimNameIndices, %ecx
    movl 8(%esp), %edx
    movl 0x10(%edx), %edx
    testl %edx, %edx
    jz 1f
    cmpl 0x28(%edx), %ecx
    jne 1f
    pushl %eax
    pushl 12(%esp)
    pushl 8(%esp)
    call _OrvaneAimUpdateHasRun
    addl $8, %esp
    popl %eax
1:
    popl %ecx
    ret $8
)");
