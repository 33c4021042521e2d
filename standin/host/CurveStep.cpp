// The record of one curve step (slot +0x158) and the m_settings switches the curve tests need. The
// record is taken around the engine's own slot call and from inside the stock function, so a test can
// tell what the stock function saw from what the slot's occupant made of it.
#include <windows.h>

#include <cmath>
#include <limits>

#include "EngineInternal.h"
#include "HostLayout.h"

namespace standin {

namespace {

constexpr double UnitsPerRadian = 10430.378350470453;

CurveStepRecord Step = {-1, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0, 0};  // game thread
uint32_t CurveCallsAtBegin = 0;      // game thread: curve function runs when the slot call began
int64_t SlotStart = 0;               // game thread: counter values at the slot call's and the stock
int64_t StockStart = 0;              // function's start

int64_t Ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}
uint32_t SavedSettings[2] = {0, 0};  // game thread: m_settings taken away by SetChaseSettingsPresent
CurveStepCallback BeforeStep = nullptr;  // game thread: SetBeforeCurveStep

uint32_t CurveCallsSoFar() { return Engine.calls.curveCameraOffset + Engine.calls.curvePoiOffset; }

uint32_t SettingsFlags(uint32_t camera) {
    const uint32_t settings = Field<uint32_t>(camera, CamSettings);
    return settings ? Field<uint32_t>(settings, SetFlags) : 0u;
}

uint32_t Camera(int index) { return ChaseCameraObject(index); }

uint32_t SettingsOf(int index) {
    const int c = index == 1 ? 1 : 0;
    return SavedSettings[c] ? SavedSettings[c] : Engine.objects.chaseSettings[c];
}

}  // namespace

double DirectViewPitch(uint32_t settings, float t) {
    const Vec3 c = CurveCameraPlacement(settings, t);
    const Vec3 p = CurvePoiPlacement(settings, t);
    const double dx = static_cast<double>(p.x - c.x);
    const double dy = static_cast<double>(p.y - c.y);
    const double dz = static_cast<double>(p.z - c.z);
    return std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * UnitsPerRadian;
}

void BeginCurveStep(int camera, float positionIn) {
    if (BeforeStep) BeforeStep(camera);
    const uint32_t object = Camera(camera);
    Step.camera = camera;
    Step.positionIn = positionIn;
    Step.positionOut = positionIn;
    Step.stockPositionIn = std::numeric_limits<float>::quiet_NaN();
    Step.stockPositionOut = std::numeric_limits<float>::quiet_NaN();
    Step.chaseFlagsBefore = Field<uint32_t>(object, CamChaseFlags);
    Step.chaseFlagsSeen = 0;
    Step.settingsFlagsBefore = SettingsFlags(object);
    Step.settingsFlagsSeen = 0;
    CurveCallsAtBegin = CurveCallsSoFar();
    Step.stockTicks = 0;
    SlotStart = Ticks();
}

void StockCurveStepEntered(uint32_t camera, float positionIn) {
    StockStart = Ticks();
    Step.stockPositionIn = positionIn;
    Step.chaseFlagsSeen = Field<uint32_t>(camera, CamChaseFlags);
    Step.settingsFlagsSeen = SettingsFlags(camera);
}

void StockCurveStepLeft(float positionOut) {
    Step.stockPositionOut = positionOut;
    Step.stockTicks = Ticks() - StockStart;
}

void EndCurveStep(float positionOut) {
    Step.slotTicks = Ticks() - SlotStart;
    const uint32_t object = Camera(Step.camera);
    Step.positionOut = positionOut;
    Step.chaseFlagsAfter = Field<uint32_t>(object, CamChaseFlags);
    Step.settingsFlagsAfter = SettingsFlags(object);
    Step.curveCalls = CurveCallsSoFar() - CurveCallsAtBegin;
    Step.stockViewPitch = std::isnan(Step.stockPositionOut)
                              ? std::numeric_limits<double>::quiet_NaN()
                              : DirectViewPitch(Field<uint32_t>(object, CamSettings), Step.stockPositionOut);
}

CurveStepRecord LastCurveStep() {
    CurveStepRecord record = Step;
    if (ImageBuilt() && record.camera >= 0) record.viewPitch = ReadEngineState(record.camera).viewPitch;
    return record;
}

void SetBeforeCurveStep(CurveStepCallback callback) { BeforeStep = callback; }

int64_t CounterCallTicks(int calls) {
    const int64_t start = Ticks();
    for (int i = 0; i < calls; ++i) Ticks();
    return Ticks() - start;
}

void SetChaseSettingsPresent(int camera, bool present) {
    if (!ImageBuilt()) return;
    const int c = camera == 1 ? 1 : 0;
    uint32_t& field = Field<uint32_t>(Camera(c), CamSettings);
    if (!present && field) {
        SavedSettings[c] = field;
        field = 0;
    } else if (present && !field && SavedSettings[c]) {
        field = SavedSettings[c];
        SavedSettings[c] = 0;
    }
}

void SetChaseCurveSpeed(int camera, float curveSpeedInternal) {
    if (ImageBuilt()) Field<float>(SettingsOf(camera), SetCurveSpeed) = curveSpeedInternal;
}

float ChaseCurveSpeed(int camera) { return ImageBuilt() ? Field<float>(SettingsOf(camera), SetCurveSpeed) : 0.0f; }

void SetChaseLinearDivisor(int camera, float divisor) {
    if (ImageBuilt()) Field<float>(SettingsOf(camera), SetLinearDivisor) = divisor;
}

}  // namespace standin
