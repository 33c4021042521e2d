/*
 * Compares a fresh snapshot of the fix's counters with the baseline the caller holds and logs one
 * "diag:" line with the differences. Zoom, curve orientation and slider are logged as current
 * values rather than differences. The fresh snapshot then becomes the baseline for the next step.
 */
#include "monitor/Diagnostics.h"
#include "shell/Log.h"

void DiagnosticsStep(DiagSnapshot& baseline) {
    DiagSnapshot current;
    // Reset before taking, so the snapshot starts from a defined state.
    ResetDiagSnapshot(current);
    TakeDiagSnapshot(current);
    // Only these three say that something happened in the period; the others may drift on their own.
    const bool quiet = current.ChaseFrames == baseline.ChaseFrames &&
                       current.MouseEventsLeftNative == baseline.MouseEventsLeftNative &&
                       current.AimFrames == baseline.AimFrames;
    // A period with no chase frame, no aim frame and no mouse event left native logs nothing.
    if (!quiet) {
        LogLine("diag: 5 s: counts taken X %lld Y %lld, mouse events left native %lld, chase frames %u, yaw %.1f deg, "
                "aim frames %u, aim yaw %.1f deg, aim zoom %.3f, curve orientation %+.0f, curve fallbacks %u, "
                "slider %.3f, fix %s",
                static_cast<long long>(current.CountsTakenX - baseline.CountsTakenX),
                static_cast<long long>(current.CountsTakenY - baseline.CountsTakenY),
                static_cast<long long>(current.MouseEventsLeftNative - baseline.MouseEventsLeftNative),
                static_cast<unsigned>(current.ChaseFrames - baseline.ChaseFrames),
                current.YawDegrees - baseline.YawDegrees,
                static_cast<unsigned>(current.AimFrames - baseline.AimFrames),
                current.AimYawDegrees - baseline.AimYawDegrees, current.AimZoom, current.CurveOrientation,
                static_cast<unsigned>(current.CurveFallbacks - baseline.CurveFallbacks), current.SliderFactor,
                IsRawCameraEnabled() ? "on" : "off");
    }
    // The baseline advances even after a quiet period, so each logged line covers only the step
    // since the previous call.
    baseline = current;
}
