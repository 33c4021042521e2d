// The chase camera's curve step as a test drives it: which camera updates in which frame, frames with
// a null m_settings or a curve speed of 0, frames in which the stock getNewCurvePosition sets chase-flag
// bits itself, the m_settings values of the whole run, and waiting for a plug-in's hooks before the
// first frame. Also the per-frame values of the curve step that the results file reports.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FrameRange;

struct FrameBits {
    int first = 0;            // frames first..last (inclusive)
    int last = -1;
    uint32_t bits = 0;        // chase-flag bits the stock getNewCurvePosition sets in those frames
};

struct CurveRunOptions {
    bool alternateCameras = false;              // --alternate-cameras: odd frames update the second camera
    std::vector<FrameRange> secondCameraRanges; // --camera2-frames A:B
    std::vector<FrameRange> nullSettingsRanges; // --null-settings-frames A:B
    std::vector<FrameRange> zeroSpeedRanges;    // --zero-speed-frames A:B
    std::vector<FrameBits> stockSetsBits;       // --stock-sets-chase-bits A:B:BITS
    bool curveSpeedGiven = false;               // --curve-speed F: m_settings +0x31C of both cameras
    double curveSpeed = 0.0;
    bool linearDivisorGiven = false;            // --linear-divisor F: m_settings +0xA0 of both cameras
    double linearDivisor = 0.0;
    int waitForHooksMs = 0;                     // --wait-for-hooks-ms MS (0: do not wait)
    bool timing = false;                        // --curve-timing: slot and stock ticks in the results
    unsigned keyBeforeCurveStep = 0;            // --key-before-curve-step VK@FRAME[@TEXT]: this key is
    int keyBeforeCurveStepFrame = -1;           // pressed in that frame between GetTweakYaw and the curve
    std::string keyBeforeCurveStepLog;          // step, held until the plug-in's log holds TEXT if given
    bool startPositionsGiven = false;           // --start-positions A,B: curve positions of the two
    double startPosition[2] = {0.5, 0.5};       // cameras before the first frame
};

// What one frame does to the curve step (filled by CurveFramePlan from the run's options).
struct CurveFrame {
    int camera = 0;                 // chase camera updated in this frame
    bool nullSettings = false;      // both cameras' m_settings are null during this frame
    bool zeroSpeed = false;         // curveSpeedInternal is 0 during this frame
    uint32_t stockSetsBits = 0;     // chase-flag bits the stock getNewCurvePosition sets
    unsigned keyBeforeStep = 0;     // key pressed right before the curve step (0: none)
    std::string keyBeforeStepLog;   // held until the plug-in's log holds this (empty: a fixed time)
};

// Values of the frame's curve step for the results file (columns appended after the older ones).
struct CurveStepValues {
    int camera = -1;                // chase camera that updated (-1: none this frame)
    double positionIn = 0.0;        // position handed to slot +0x158
    double stockPosition = 0.0;     // the stock function's own new position (nan: it did not run)
    double position = 0.0;          // the slot's result: the camera's new position
    double stockViewPitch = 0.0;    // view pitch at stockPosition, rotation units
    double viewPitch = 0.0;         // view pitch at position, rotation units
    uint32_t chaseFlagsBefore = 0;  // chase flags before the slot call, as the stock saw them, after it
    uint32_t chaseFlagsSeen = 0;
    uint32_t chaseFlagsAfter = 0;
    uint32_t settingsFlagsBefore = 0;  // m_settings +0xA4 likewise
    uint32_t settingsFlagsSeen = 0;
    uint32_t settingsFlagsAfter = 0;
    uint32_t curveCalls = 0;        // curve function runs during the slot call
    long long slotTicks = 0;        // QueryPerformanceCounter ticks of the slot call
    long long stockTicks = 0;       // of those, the stock function's own
};


CurveFrame CurveFramePlan(const CurveRunOptions& options, long long frame);
// After the image is built: m_settings values of the whole run.
void ApplyCurveRunOptions(const CurveRunOptions& options, const std::wstring& pluginLog);
// Game thread, around one engine frame.
void BeginCurveFrame(const CurveFrame& frame);
void EndCurveFrame(const CurveFrame& frame);
CurveStepValues ReadCurveStep(bool chaseCameraRan, bool timing);
// Game thread, before the first frame: waits until the player-input slot +0x148 no longer holds the
// stock function (a plug-in installs that slot last) or the time is up; false on a timeout.
bool WaitForPluginHooks(int timeoutMs);
