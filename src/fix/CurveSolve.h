// The chase camera's view pitch along its curve of placements, and the search for the position whose
// pitch has changed by a given angle. Both call the host's curve functions: game thread only.
#pragma once

constexpr double RadiansToRotationUnits = 10430.378350470453;  // 32768 / pi
constexpr int CurveSampleCount = 9;               // t = 0, 1/8, ..., 1
constexpr double CurveSampleStep = 0.125;
constexpr double CurveMinimumRange = 1.0;         // rotation units; a flatter curve is not searched
constexpr double CurveProbeStep = 1.0 / 512.0;    // 0.001953125
constexpr double CurveMarchStep = 1.0 / 128.0;    // 0.0078125
constexpr int CurveMarchRounds = 200;
constexpr int CurveBisections = 24;

// View pitch at curve position t in rotation units: the elevation from the camera offset to the point of
// interest.
double CurvePitchAt(void* camera, double t);

// The position whose pitch equals the pitch at position plus delta (rotation units); position itself when
// the pitch cannot move that way; -1.0 when the curve has no usable pitch range.
double SolveCurvePosition(void* camera, double position, double delta);
