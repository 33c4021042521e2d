#include "CurveOptions.h"

#include <windows.h>

#include <cmath>

#include "HostImage.h"
#include "KeyInput.h"
#include "Options.h"
#include "PluginLogWait.h"

namespace {

constexpr uint32_t PlayerInputAccumulateSlot = 0x1E50618 + 0x148;  // player-input table, slot +0x148
constexpr uint32_t StockAxisAccumulate = 0xB4EC00;
constexpr int HookPollMs = 10;
constexpr DWORD KeyHoldMs = 300;     // long enough for a monitor polling every 20 ms to see the key down
constexpr DWORD KeySettleMs = 300;   // and to act on it before the frame goes on

unsigned PendingKey = 0;             // game thread: the key of this frame's SetBeforeCurveStep call
std::string PendingKeyLogText;       // and the log line that shows the plug-in acted on it, if given
std::wstring PluginLog;              // where the plug-in writes its log

void PressPendingKey(int) {
    SendKey(PendingKey, true);
    if (PendingKeyLogText.empty()) {
        Sleep(KeyHoldMs);
        SendKey(PendingKey, false);
        Sleep(KeySettleMs);
        return;
    }
    // The frame waits for the plug-in however late a loaded machine lets its monitor run.
    for (int waited = 0; waited < PluginLogWaitLimitMs && !PluginLogHolds(PluginLog, PendingKeyLogText);
         waited += PluginLogPollMs)
        Sleep(PluginLogPollMs);
    SendKey(PendingKey, false);
}

float SavedSpeed[2] = {0.0f, 0.0f};  // game thread: curve speeds taken away by a zero-speed frame

bool InRanges(const std::vector<FrameRange>& ranges, long long frame) {
    for (const FrameRange& range : ranges) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

}  // namespace

CurveFrame CurveFramePlan(const CurveRunOptions& options, long long frame) {
    CurveFrame plan;
    const bool second = (options.alternateCameras && frame % 2 == 1) || InRanges(options.secondCameraRanges, frame);
    plan.camera = second ? 1 : 0;
    plan.nullSettings = InRanges(options.nullSettingsRanges, frame);
    plan.zeroSpeed = InRanges(options.zeroSpeedRanges, frame);
    for (const FrameBits& entry : options.stockSetsBits) {
        if (frame >= entry.first && frame <= entry.last) plan.stockSetsBits |= entry.bits;
    }
    if (frame == options.keyBeforeCurveStepFrame) {
        plan.keyBeforeStep = options.keyBeforeCurveStep;
        plan.keyBeforeStepLog = options.keyBeforeCurveStepLog;
    }
    return plan;
}

void ApplyCurveRunOptions(const CurveRunOptions& options, const std::wstring& pluginLog) {
    PluginLog = pluginLog;
    for (int camera = 0; camera < 2; ++camera) {
        if (options.curveSpeedGiven) standin::SetChaseCurveSpeed(camera, static_cast<float>(options.curveSpeed));
        if (options.linearDivisorGiven) standin::SetChaseLinearDivisor(camera, static_cast<float>(options.linearDivisor));
        if (options.startPositionsGiven) standin::SetCurvePosition(camera, static_cast<float>(options.startPosition[camera]));
    }
}

void BeginCurveFrame(const CurveFrame& frame) {
    if (frame.keyBeforeStep != 0) {
        PendingKey = frame.keyBeforeStep;
        PendingKeyLogText = frame.keyBeforeStepLog;
        standin::SetBeforeCurveStep(&PressPendingKey);
    }
    for (int camera = 0; camera < 2; ++camera) {
        if (frame.zeroSpeed) {
            SavedSpeed[camera] = standin::ChaseCurveSpeed(camera);
            standin::SetChaseCurveSpeed(camera, 0.0f);
        }
        if (frame.nullSettings) standin::SetChaseSettingsPresent(camera, false);
    }
}

void EndCurveFrame(const CurveFrame& frame) {
    if (frame.keyBeforeStep != 0) standin::SetBeforeCurveStep(nullptr);
    for (int camera = 0; camera < 2; ++camera) {
        if (frame.nullSettings) standin::SetChaseSettingsPresent(camera, true);
        if (frame.zeroSpeed) standin::SetChaseCurveSpeed(camera, SavedSpeed[camera]);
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
