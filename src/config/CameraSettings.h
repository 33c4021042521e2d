// The camera settings record: what the hooks read through the published snapshot.
#pragma once

struct CameraSettings {
    bool DirectCamera = true;      // [Fix] mouse turns the chase camera directly
    bool RawPitch = true;          // [Fix] pitch follows the curve search
    bool WallStop = false;         // [Fix] mouse input stops the wall-avoidance turn
    bool FollowBehind = true;      // [AutoCamera]
    bool TiltWhileMoving = true;   // [AutoCamera]
    bool AvoidWalls = true;        // [AutoCamera]
    bool CombatFraming = true;     // [AutoCamera]
    bool ScriptedViews = true;     // [AutoCamera]
    double Global = 1.0;           // [Sensitivity] 0.01 to 100
    double X = 1.0;                // [Sensitivity] 0.01 to 100
    double Y = 1.0;                // [Sensitivity] 0.01 to 100
    bool RawAim = true;            // [Fix]
    double AimX = 0.7;             // [Sensitivity] 0.01 to 100
    double AimY = 0.7;             // [Sensitivity] 0.01 to 100
    bool ZoomMatch = true;         // [Sensitivity]
    double AimZoomed = 1.0;        // [Sensitivity] 0.01 to 100
    bool UseGameSlider = true;     // [Sensitivity]
};

// Fills settings from the INI file, logs the two "config:" lines and returns the same record.
CameraSettings& LoadCameraSettings(CameraSettings& settings);
