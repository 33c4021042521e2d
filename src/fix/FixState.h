// State the monitor shares with the camera hooks: the on/off flag, the published settings snapshot and
// the counters behind the diagnostics line.
#pragma once
#include "config/CameraSettings.h"

#include <atomic>
#include <cstdint>

extern std::atomic<unsigned char> RawCameraEnabled;     // 1 = raw camera on; written by the ToggleFix key only
extern std::atomic<const CameraSettings*> CurrentSettings;  // immutable snapshot or null; never freed

bool IsRawCameraEnabled();
void SetRawCameraEnabled(bool on);

// Publishes a copy of settings as the new snapshot (release order); the old one stays readable.
void PublishSettings(const CameraSettings& settings);

// The counters of the diagnostics line, one whole-value copy each.
struct DiagSnapshot {
    int64_t CountsTakenX;
    int64_t CountsTakenY;
    int64_t MouseEventsLeftNative;
    uint32_t ChaseFrames;
    double YawDegrees;
    double SliderFactor;
    uint32_t AimFrames;
    double AimYawDegrees;
    double CurveOrientation;
    double AimZoom;
    uint32_t CurveFallbacks;
};

void ResetDiagSnapshot(DiagSnapshot& snapshot);
