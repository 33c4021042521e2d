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

}  // namespace

double CurvePitchAt(void* camera, double t) {
    const float position = static_cast<float>(t);
    const HostVector c = CurvePoint(HostFunctionAddress::GetCurveCameraOffset, camera, position);
    const HostVector p = CurvePoint(HostFunctionAddress::GetCurvePOIOffset, camera, position);
    const double dx = static_cast<float>(p.X - c.X);
    const double dy = static_cast<float>(p.Y - c.Y);
    const double dz = static_cast<float>(p.Z - c.Z);
    return std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * RadiansToRotationUnits;
}

double SolveCurvePosition(void* camera, double position, double delta) {
    double lowest = 0.0;
    double highest = 0.0;
    for (int i = 0; i < CurveSampleCount; ++i) {
        const double pitch = CurvePitchAt(camera, i * CurveSampleStep);
        if (i == 0 || pitch < lowest) lowest = pitch;
        if (i == 0 || pitch > highest) highest = pitch;
    }
    if (!(highest - lowest > CurveMinimumRange)) return -1.0;
    const double orientation = CurvePitchAt(camera, 1.0) > CurvePitchAt(camera, 0.0) ? 1.0 : -1.0;
    FixCounters.CurveOrientation.store(orientation, std::memory_order_relaxed);

    const double p0 = CurvePitchAt(camera, position);
    const double target = p0 + delta;
    const double sign = delta > 0.0 ? 1.0 : -1.0;
    const double up = Clamp01(position + CurveProbeStep);
    const double down = Clamp01(position - CurveProbeStep);
    const double gainUp = (CurvePitchAt(camera, up) - p0) * sign;
    const double gainDown = (CurvePitchAt(camera, down) - p0) * sign;
    const double direction = gainUp >= gainDown ? 1.0 : -1.0;
    const double gain = gainUp >= gainDown ? gainUp : gainDown;
    if (!(gain > 0.0)) return position;

    const double step = direction * CurveMarchStep;
    double current = position;
    double previousPitch = p0;
    for (int round = 0; round < CurveMarchRounds; ++round) {
        const double next = Clamp01(current + step);
        const double pitch = CurvePitchAt(camera, next);
        if ((pitch - target) * sign >= 0.0) {
            double lo = current;
            double hi = next;
            for (int i = 0; i < CurveBisections; ++i) {
                const double mid = (lo + hi) * 0.5;
                if ((CurvePitchAt(camera, mid) - target) * sign >= 0.0) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            return (lo + hi) * 0.5;
        }
        if ((pitch - previousPitch) * sign <= 0.0) return current;
        if (next == 0.0 || next == 1.0) return next;
        current = next;
        previousPitch = pitch;
    }
    return current;
}
