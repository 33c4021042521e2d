// The chase camera's curve step as a test drives it: the shape of the camera curve, which camera
// updates in which frame, frames with a null m_settings or a curve speed of 0, frames in which the stock
// getNewCurvePosition sets chase-flag bits itself, the m_settings values of the whole run, a key pressed
// right before the step, and waiting for a plug-in's hooks before the first frame. Its columns show the
// frame's curve step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "OptionValues.h"

struct FrameBits {
    int first = 0;            // frames first..last (inclusive)
    int last = -1;
    uint32_t bits = 0;        // chase-flag bits the stock getNewCurvePosition sets in those frames
};

struct CurveRunOptions {
    std::string shape = "monotonic";            // --curve SHAPE: the camera curve of the image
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
