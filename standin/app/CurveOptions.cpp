#include "CurveOptions.h"

#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cwchar>

#include "HostImage.h"
#include "KeyInput.h"
#include "Options.h"

namespace {

constexpr uint32_t PlayerInputAccumulateSlot = 0x1E50618 + 0x148;  // player-input table, slot +0x148
constexpr uint32_t StockAxisAccumulate = 0xB4EC00;
constexpr int HookPollMs = 10;
constexpr DWORD KeyHoldMs = 300;     // long enough for a monitor polling every 20 ms to see the key down
constexpr DWORD KeySettleMs = 300;   // and to act on it before the frame goes on

unsigned PendingKey = 0;             // game thread: the key of this frame's SetBeforeCurveStep call

void PressPendingKey(int) {
    SendKey(PendingKey, true);
    Sleep(KeyHoldMs);
    SendKey(PendingKey, false);
    Sleep(KeySettleMs);
}

float SavedSpeed[2] = {0.0f, 0.0f};  // game thread: curve speeds taken away by a zero-speed frame

bool InRanges(const std::vector<FrameRange>& ranges, long long frame) {
    for (const FrameRange& range : ranges) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

bool ParseNumber(const wchar_t* text, double& value) {
    if (text == nullptr || *text == L'\0') return false;
    wchar_t* end = nullptr;
    value = wcstod(text, &end);
    return *end == L'\0' && std::isfinite(value);
}

bool ParseWhole(const std::wstring& text, unsigned long maximum, unsigned long& value) {
    if (text.empty() || text[0] == L'-') return false;
    wchar_t* end = nullptr;
    errno = 0;
    value = wcstoul(text.c_str(), &end, 0);
    return errno == 0 && *end == L'\0' && value <= maximum;
}

bool ParseFrames(const std::wstring& text, int& first, int& last) {
    const size_t colon = text.find(L':');
    unsigned long a = 0;
    unsigned long b = 0;
    if (colon == std::wstring::npos || !ParseWhole(text.substr(0, colon), 10000000, a) ||
        !ParseWhole(text.substr(colon + 1), 10000000, b) || b < a)
        return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

bool AddRange(const wchar_t* value, std::vector<FrameRange>& ranges) {
    FrameRange range;
    if (value == nullptr || !ParseFrames(value, range.first, range.last)) return false;
    ranges.push_back(range);
    return true;
}

bool AddBits(const wchar_t* value, std::vector<FrameBits>& list) {
    if (value == nullptr) return false;
    const std::wstring text = value;
    const size_t cut = text.rfind(L':');
    FrameBits entry;
    unsigned long bits = 0;
    if (cut == std::wstring::npos || !ParseFrames(text.substr(0, cut), entry.first, entry.last) ||
        !ParseWhole(text.substr(cut + 1), 0xFFFFFFFFul, bits))
        return false;
    entry.bits = static_cast<uint32_t>(bits);
    list.push_back(entry);
    return true;
}

}  // namespace

CurveOptionParse ParseCurveOption(const std::wstring& name, const wchar_t* value, CurveRunOptions& options) {
    auto used = [](bool ok) { return ok ? CurveOptionParse::Value : CurveOptionParse::Bad; };
    if (name == L"--alternate-cameras") {
        options.alternateCameras = true;
        return CurveOptionParse::Flag;
    }
    if (name == L"--key-before-curve-step") {
        const std::wstring text = value != nullptr ? value : L"";
        const size_t at = text.find(L'@');
        unsigned long key = 0;
        unsigned long frame = 0;
        const bool ok = at != std::wstring::npos && ParseWhole(text.substr(0, at), 254, key) && key > 0 &&
                        ParseWhole(text.substr(at + 1), 10000000, frame);
        options.keyBeforeCurveStep = static_cast<unsigned>(key);
        options.keyBeforeCurveStepFrame = static_cast<int>(frame);
        return used(ok);
    }
    if (name == L"--curve-timing") {
        options.timing = true;
        return CurveOptionParse::Flag;
    }
    if (name == L"--camera2-frames") return used(AddRange(value, options.secondCameraRanges));
    if (name == L"--null-settings-frames") return used(AddRange(value, options.nullSettingsRanges));
    if (name == L"--zero-speed-frames") return used(AddRange(value, options.zeroSpeedRanges));
    if (name == L"--stock-sets-chase-bits") return used(AddBits(value, options.stockSetsBits));
    if (name == L"--curve-speed") {
        options.curveSpeedGiven = ParseNumber(value, options.curveSpeed);
        return used(options.curveSpeedGiven);
    }
    if (name == L"--linear-divisor") {
        options.linearDivisorGiven = ParseNumber(value, options.linearDivisor);
        return used(options.linearDivisorGiven);
    }
    if (name == L"--start-positions") {
        const std::wstring text = value != nullptr ? value : L"";
        const size_t comma = text.find(L',');
        double* p = options.startPosition;
        options.startPositionsGiven = comma != std::wstring::npos && ParseNumber(text.substr(0, comma).c_str(), p[0]) &&
                                      ParseNumber(text.substr(comma + 1).c_str(), p[1]) && p[0] >= 0.0 && p[0] <= 1.0 &&
                                      p[1] >= 0.0 && p[1] <= 1.0;
        return used(options.startPositionsGiven);
    }
    if (name == L"--wait-for-hooks-ms") {
        unsigned long ms = 0;
        const bool ok = value != nullptr && ParseWhole(value, 600000, ms);
        options.waitForHooksMs = static_cast<int>(ms);
        return used(ok);
    }
    return CurveOptionParse::NotMine;
}

const char* CurveUsageText() {
    return "Curve step (chase-camera pitch):\n"
           "  --curve falling           a curve whose view pitch falls as the position rises\n"
           "  --curve nan-band|inf-band|noise  curves that answer nonsense: NaN or -infinity heights between\n"
           "                            0.70 and 0.74, or heights that jump about everywhere\n"
           "  --alternate-cameras       odd frames update the second chase camera, even frames the first\n"
           "  --camera2-frames A:B      frames A..B update the second chase camera (may repeat)\n"
           "  --null-settings-frames A:B  m_settings of both cameras is null in frames A..B (may repeat)\n"
           "  --zero-speed-frames A:B   curveSpeedInternal is 0 in frames A..B (may repeat)\n"
           "  --stock-sets-chase-bits A:B:BITS  the stock getNewCurvePosition sets these chase-flag bits\n"
           "                            itself in frames A..B (may repeat)\n"
           "  --curve-speed F           curveSpeedInternal (m_settings +0x31C) of both cameras (default -0.8)\n"
           "  --linear-divisor F        m_settings +0xA0 of both cameras (default 9000)\n"
           "  --start-positions A,B     curve positions of the two cameras before the first frame (0..1)\n"
           "  --key-before-curve-step VK@FRAME  in that frame, press the key (300 ms, then 300 ms more)\n"
           "                            after GetTweakYaw, right before the curve step\n"
           "  --curve-timing            fill slot_ticks and stock_ticks, add counter_ticks_per_1000_calls\n"
           "  --wait-for-hooks-ms MS    first frame only once a plug-in took the player-input slot +0x148\n"
           "                            (at most MS; then one more second for its other slots)\n";
}

CurveFrame CurveFramePlan(const CurveRunOptions& options, long long frame) {
    CurveFrame plan;
    const bool second = (options.alternateCameras && frame % 2 == 1) || InRanges(options.secondCameraRanges, frame);
    plan.camera = second ? 1 : 0;
    plan.nullSettings = InRanges(options.nullSettingsRanges, frame);
    plan.zeroSpeed = InRanges(options.zeroSpeedRanges, frame);
    for (const FrameBits& entry : options.stockSetsBits) {
        if (frame >= entry.first && frame <= entry.last) plan.stockSetsBits |= entry.bits;
    }
    if (frame == options.keyBeforeCurveStepFrame) plan.keyBeforeStep = options.keyBeforeCurveStep;
    return plan;
}

void ApplyCurveRunOptions(const CurveRunOptions& options) {
    for (int camera = 0; camera < 2; ++camera) {
        if (options.curveSpeedGiven) standin::SetChaseCurveSpeed(camera, static_cast<float>(options.curveSpeed));
        if (options.linearDivisorGiven) standin::SetChaseLinearDivisor(camera, static_cast<float>(options.linearDivisor));
        if (options.startPositionsGiven) standin::SetCurvePosition(camera, static_cast<float>(options.startPosition[camera]));
    }
}

void BeginCurveFrame(const CurveFrame& frame) {
    if (frame.keyBeforeStep != 0) {
        PendingKey = frame.keyBeforeStep;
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
