/*
 * Intercepts the player input's axis-accumulate call so that mouse movement can skip the emulated
 * stick. Each event first goes through NoteAxisEvent so the frame tracking sees it. For aTurn or
 * aLookUp with the mouse key name, the delta is turned back into whole counts. When the direct
 * camera takes the mouse, the counts go to the taken sums and the axis keeps its value. The stock
 * function runs in every case, into a scratch float when the event is taken, and an active trace
 * then records the event.
 */
#include "fix/PlayerInputHook.h"
#include "fix/HookRules.h"
#include "fix/InputFrames.h"

#include <cmath>

namespace {

constexpr uint32_t TraceKindAxis = 1;
constexpr uint32_t TraceTakenFlag = 0x100;
constexpr uint32_t InputBoolsTraced = 0x7;
constexpr double CountLimit = 2147483648.0;  // 2^31: a delta worth more counts than this is no mouse report

enum class MouseAxis { None, X, Y };

// Both the index and the number of the last axis key's name must equal the engine's global name
// for that mouse axis.
bool NameIs(const uint8_t* input, HostAddress nameIndex, HostAddress nameNumber) {
    return HostFieldValue<int32_t>(input, PlayerInputField::LastAxisKeyNameIndex) == *HostPointer<const int32_t*>(nameIndex) &&
           HostFieldValue<int32_t>(input, PlayerInputField::LastAxisKeyNameNumber) == *HostPointer<const int32_t*>(nameNumber);
}

// The axis pointer picks the field and the key name confirms the mouse; a mouse name on another
// field, or another key on aTurn, stays None.
MouseAxis Classify(const uint8_t* input, uint32_t offset) {
    if (offset == PlayerInputField::ATurn && NameIs(input, EngineGlobal::MouseXNameIndex, EngineGlobal::MouseXNameNumber))
        return MouseAxis::X;
    if (offset == PlayerInputField::ALookUp && NameIs(input, EngineGlobal::MouseYNameIndex, EngineGlobal::MouseYNameNumber))
        return MouseAxis::Y;
    return MouseAxis::None;
}

// No settings snapshot, the direct camera switched off or the raw camera disabled leaves the event
// with the game before any timing test.
bool TakesMouse(bool batchFollowsUpdate, double now) {
    const CameraSettings* settings = LoadSettings();
    if (settings == nullptr || !settings->DirectCamera || !IsRawCameraEnabled()) return false;
    return MouseIsLive(batchFollowsUpdate, now);
}

// UsableCounts keeps counts below 2^31 in size, so the negation cannot overflow; a zero count adds
// nothing and leaves the last taken time alone.
void AddCounts(MouseAxis axis, int64_t counts, double now) {
    const int64_t magnitude = counts < 0 ? -counts : counts;
    if (axis == MouseAxis::X) {
        TakenCountSumX += counts;
        if (counts != 0) LastTakenXTime = now;
        FixCounters.CountsTakenX.fetch_add(magnitude, std::memory_order_relaxed);
    } else {
        TakenCountSumY += counts;
        if (counts != 0) LastTakenYTime = now;
        FixCounters.CountsTakenY.fetch_add(magnitude, std::memory_order_relaxed);
    }
}

// A NaN, an infinity or an absurd size would make the 64-bit conversion undefined and spoil the sums
// for good: such an event stays with the game.
bool UsableCounts(float delta, double counts) { return std::isfinite(delta) && std::fabs(counts) < CountLimit; }

}  // namespace

// Example: delta 0.25 on aTurn gives 0.25 / 0.25 * 0.8 + 0.2 = 1.0, one count; delta -0.4 on
// aLookUp (k -0.2) has the same sign as k, so m = 1.8 rounds to +2.
double CountsFromDelta(float delta, double k) {
    if (delta == 0.0f) return 0.0;
    const double m = std::fabs(static_cast<double>(delta)) / std::fabs(k) * 0.8 + 0.2;
    const double sign = ((delta > 0.0f) == (k > 0.0)) ? 1.0 : -1.0;
    return std::round(sign * m);  // std::round takes halves away from zero
}

void HOST_THISCALL AxisAccumulateHook(void* playerInput, float* axis, float delta) {
    uint8_t* input = static_cast<uint8_t*>(playerInput);
    LastPlayerInput = input;
    // The byte offset of the axis field inside the player input, used both to classify the event
    // and as the trace's field.
    const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(axis) - input);
    const MouseAxis mouse = Classify(input, offset);
    const double now = NowSeconds();
    const bool batchFollowsUpdate = NoteAxisEvent(now);  // before any count of this event is added
    const float before = *axis;
    double counts = 0.0;
    if (mouse != MouseAxis::None) {
        counts = CountsFromDelta(delta, mouse == MouseAxis::X ? MouseXDeltaPerCount : MouseYDeltaPerCount);
    }
    // Settings are read only for mouse events whose counts are usable.
    const bool taken = mouse != MouseAxis::None && UsableCounts(delta, counts) && TakesMouse(batchFollowsUpdate, now);
    if (taken) {
        float scratch = 0.0f;  // the stock function accumulates here, so the axis keeps its value
        StockFunctions.AxisAccumulate(playerInput, &scratch, delta);
        AddCounts(mouse, static_cast<int64_t>(counts), now);
    } else {
        // An event left to the game traces zero counts.
        counts = 0.0;
        StockFunctions.AxisAccumulate(playerInput, axis, delta);
        if (mouse != MouseAxis::None) FixCounters.MouseEventsLeftNative.fetch_add(1, std::memory_order_relaxed);
    }
    // The trace records delta, the axis before and after, and the counts, with the taken flag.
    if (!TraceIsActive()) return;
    const uint32_t bools = HostFieldValue<uint32_t>(input, PlayerInputField::InputBools) & InputBoolsTraced;
    const float values[TraceValueCount] = {delta, before, *axis, static_cast<float>(counts), 0, 0, 0, 0};
    TracePush(TraceKindAxis, offset, bools | (taken ? TraceTakenFlag : 0), values);
}
