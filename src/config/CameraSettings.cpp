/*
 * Fills the camera settings record from the INI file. Every field falls back to its default from
 * the record's own initializers, so a missing or rejected key leaves that default in place.
 * Switches are read as integers where nonzero means on. Each sensitivity must lie in 0.01..100 or
 * it is logged and replaced by the default.
 */
#include "config/CameraSettings.h"
#include "config/IniReaders.h"
#include "shell/Log.h"

namespace {

// Inclusive bounds. ReadNumber rejects text outside them, and any text that does not parse,
// logging the value and returning the fallback.
constexpr double SensitivityLowest = 0.01;
constexpr double SensitivityHighest = 100.0;

double ReadSensitivity(const wchar_t* key, double fallback) {
    return ReadNumber(L"Sensitivity", key, fallback, SensitivityLowest, SensitivityHighest);
}

}  // namespace

CameraSettings& LoadCameraSettings(CameraSettings& s) {
    // Resets the record first, so each fallback below is the default and not a value left from an
    // earlier load into the same record.
    s = CameraSettings{};
    s.DirectCamera = ReadSwitch(L"Fix", L"DirectCamera", s.DirectCamera);
    s.RawPitch = ReadSwitch(L"Fix", L"RawPitch", s.RawPitch);
    s.WallStop = ReadSwitch(L"Fix", L"WallStop", s.WallStop);
    s.RawAim = ReadSwitch(L"Fix", L"RawAim", s.RawAim);
    s.FollowBehind = ReadSwitch(L"AutoCamera", L"FollowBehind", s.FollowBehind);
    s.TiltWhileMoving = ReadSwitch(L"AutoCamera", L"TiltWhileMoving", s.TiltWhileMoving);
    s.AvoidWalls = ReadSwitch(L"AutoCamera", L"AvoidWalls", s.AvoidWalls);
    s.CombatFraming = ReadSwitch(L"AutoCamera", L"CombatFraming", s.CombatFraming);
    s.ScriptedViews = ReadSwitch(L"AutoCamera", L"ScriptedViews", s.ScriptedViews);
    s.Global = ReadSensitivity(L"Global", s.Global);
    s.X = ReadSensitivity(L"X", s.X);
    s.Y = ReadSensitivity(L"Y", s.Y);
    s.AimX = ReadSensitivity(L"AimX", s.AimX);
    s.AimY = ReadSensitivity(L"AimY", s.AimY);
    s.UseGameSlider = ReadSwitch(L"Sensitivity", L"UseGameSlider", s.UseGameSlider);
    s.ZoomMatch = ReadSwitch(L"Sensitivity", L"ZoomMatch", s.ZoomMatch);
    s.AimZoomed = ReadSensitivity(L"AimZoomed", s.AimZoomed);

    // Written after every read so the log shows the values in effect, defaults included.
    LogLine("config: DirectCamera=%d RawPitch=%d RawAim=%d WallStop=%d; AutoCamera FollowBehind=%d "
            "TiltWhileMoving=%d AvoidWalls=%d CombatFraming=%d ScriptedViews=%d",
            s.DirectCamera, s.RawPitch, s.RawAim, s.WallStop, s.FollowBehind, s.TiltWhileMoving, s.AvoidWalls,
            s.CombatFraming, s.ScriptedViews);
    LogLine("config: Global=%.3f X=%.3f Y=%.3f AimX=%.3f AimY=%.3f ZoomMatch=%d AimZoomed=%.3f UseGameSlider=%d",
            s.Global, s.X, s.Y, s.AimX, s.AimY, s.ZoomMatch, s.AimZoomed, s.UseGameSlider);
    return s;
}
