#include "fix/CurveSolve.h"
#include "fix/FixState.h"

#include <cmath>

namespace {

double Clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

HostVector CurvePoint(HostAddress function, void* camera, float t) {
    HostVector result{0.0f, 0.0f, 0.0f};
    HostPointer<CurveOffsetFn>(function)(camera, &result, t);
    return result;
}

// The host takes the differences in single precision. x87 code may keep excess precision through a
// plain cast; a store to a volatile float cannot.
double SingleDifference(float a, float b) {
    volatile float difference = a - b;
    return difference;
}

// Pitch evaluations of one search. A curve function that hands back garbage (NaN from infinities or
// uninitialised data) marks the whole search as failed, so the caller takes the linear rule instead of
// comparing against NaN, which would silently pick a direction or stop the march.
struct PitchProbe {
    void* camera;
    bool failed;

    double At(double t) {
        const double pitch = CurvePitchAt(camera, t);
        if (std::isnan(pitch)) failed = true;
        return pitch;
    }
    double Result(double position) const { return failed ? -1.0 : position; }
};

double Bisect(PitchProbe& probe, double lo, double hi, double target, double sign) {
    for (int i = 0; i < CurveBisections; ++i) {
        const double mid = (lo + hi) * 0.5;
        if ((probe.At(mid) - target) * sign >= 0.0) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return (lo + hi) * 0.5;
}

}  // namespace

double CurvePitchAt(void* camera, double t) {
    const float position = static_cast<float>(t);
    const HostVector c = CurvePoint(HostFunctionAddress::GetCurveCameraOffset, camera, position);
    const HostVector p = CurvePoint(HostFunctionAddress::GetCurvePOIOffset, camera, position);
    const double dx = SingleDifference(p.X, c.X);
    const double dy = SingleDifference(p.Y, c.Y);
    const double dz = SingleDifference(p.Z, c.Z);
    return std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * RadiansToRotationUnits;
}

double SolveCurvePosition(void* camera, double position, double delta) {
    PitchProbe probe{camera, false};
    double lowest = 0.0;
    double highest = 0.0;
    for (int i = 0; i < CurveSampleCount; ++i) {
        const double pitch = probe.At(i * CurveSampleStep);
        if (i == 0 || pitch < lowest) lowest = pitch;
        if (i == 0 || pitch > highest) highest = pitch;
    }
    if (probe.failed || !(highest - lowest > CurveMinimumRange)) return -1.0;

    const double pitchAtEnd = probe.At(1.0);
    const double pitchAtStart = probe.At(0.0);
    if (probe.failed) return -1.0;
    FixCounters.CurveOrientation.store(pitchAtEnd > pitchAtStart ? 1.0 : -1.0, std::memory_order_relaxed);

    const double p0 = probe.At(position);
    const double target = p0 + delta;
    const double sign = delta > 0.0 ? 1.0 : -1.0;
    const double gainUp = (probe.At(Clamp01(position + CurveProbeStep)) - p0) * sign;
    const double gainDown = (probe.At(Clamp01(position - CurveProbeStep)) - p0) * sign;
    if (probe.failed) return -1.0;
    const double direction = gainUp >= gainDown ? 1.0 : -1.0;
    const double gain = gainUp >= gainDown ? gainUp : gainDown;
    if (!(gain > 0.0)) return position;

    const double step = direction * CurveMarchStep;
    double current = position;
    double previousPitch = p0;
    for (int round = 0; round < CurveMarchRounds; ++round) {
        const double next = Clamp01(current + step);
        const double pitch = probe.At(next);
        if (probe.failed) return -1.0;
        if ((pitch - target) * sign >= 0.0) return probe.Result(Bisect(probe, current, next, target, sign));
        if ((pitch - previousPitch) * sign <= 0.0) return current;
        if (next == 0.0 || next == 1.0) return next;
        current = next;
        previousPitch = pitch;
    }
    return current;
}
