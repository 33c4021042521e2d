// The pitch search against curve functions that leave their result floats unwritten for part of the
// curve: whatever was on the stack before must never become a camera placement.
#include <cmath>
#include <cstdint>
#include <limits>

#include "StandinImageShared.h"
#include "fix/CurveSolve.h"

using namespace standin;

namespace {

// Fills the stack below the caller with NaN, where the next call's locals will lie: a result vector
// that the plug-in does not set itself then reads as NaN.
__attribute__((noinline)) void PaintStackWithNaN() {
    volatile float area[2048];
    for (float& f : const_cast<float(&)[2048]>(area)) f = std::numeric_limits<float>::quiet_NaN();
}

__attribute__((noinline)) double PitchOnPaintedStack(uint32_t camera, double t) {
    PaintStackWithNaN();
    return CurvePitchAt(reinterpret_cast<void*>(static_cast<uintptr_t>(camera)), t);
}

}  // namespace

TEST_CASE("curve pitch: curve functions that write nothing give a zero vector, never what the stack held") {
    RequireStandinImage();
    const uint32_t camera = GetHostObjects().chaseCamera[0];
    SetCurveShape(0, CurveShape::UnwrittenBand);
    struct Case {
        double t;
        bool unwritten;   // inside 0.70 < t < 0.74
    };
    const Case cases[] = {{0.5, false}, {0.69, false}, {0.705, true}, {0.72, true}, {0.735, true}, {0.75, false}};
    for (const Case& c : cases) {
        CAPTURE(c.t);
        const double pitch = PitchOnPaintedStack(camera, c.t);
        // Unwritten: both points read (0, 0, 0), so the line has no length and atan2 gives exactly 0.
        if (c.unwritten) CHECK(pitch == 0.0);
        else CHECK(pitch == doctest::Approx(CameraViewPitchAt(0, static_cast<float>(c.t))).epsilon(1e-6));
    }
    // A search across the band stays a number inside the curve.
    for (double start : {0.60, 0.71, 0.80}) {
        CAPTURE(start);
        PaintStackWithNaN();
        const double found = SolveCurvePosition(reinterpret_cast<void*>(static_cast<uintptr_t>(camera)), start, 600.0);
        CHECK(std::isfinite(found));
        CHECK(found >= -1.0);
        CHECK(found <= 1.0);
    }
    SetCurveShape(0, CurveShape::Monotonic);
}
