// The stand-in process's view of the host image library: building the image with the breakage the
// command line asks for, the engine's frame, and the camera values the results file reports.
#pragma once
#include <string>
#include <vector>

#include "MouseScript.h"
#include "Options.h"

struct CameraValues {
    double yaw = 0.0;            // chase camera yaw, rotation units (65536 a turn)
    double curvePosition = 0.0;  // chase camera position along its curve of placements
    double viewPitch = 0.0;      // view pitch the curve gives at that position, rotation units
    double aimYawInput = 0.0;    // aimer's yaw input
    double aimPitch = 0.0;       // aimer's pitch value
    double aimYaw = 0.0;         // aimer's yaw, rotation units
};

// How often the engine's stock functions ran, for the results summary.
struct EngineCounts {
    unsigned long axisAccumulate = 0;   // axis events that reached the stock accumulate
    unsigned long getTweakYaw = 0;      // stock yaw computations
    unsigned long curvePosition = 0;    // stock curve position computations
    unsigned long aimerUpdates = 0;     // aimer "Update" runs
    unsigned long foreignForwarder = 0; // calls through another plug-in's forwarders
};

// One frame as the game loop and the scenarios plan it (Scenario::planFrame); the scenarios keep what
// only they need themselves.
struct FramePlan {
    long long frame = 0;         // 0-based frame number
    MouseCounts counts;          // the frame's mouse counts
    double dt = 0.0;             // the engine's frame time (the strictness scenario may vary it)
    bool aim = false;            // the aimer's Update runs this frame (aiming scenario)
    bool takedown = false;       // run from the takedown movement type instead
    int aimVariant = 0;          // 0 first aimer class, 1 second
    double clockGap = 0.0;       // seconds the plug-ins' clock moves on before this frame besides its dt (--pause)
    double msSinceFirstFrame = 0.0;  // after the engine frame: the plug-ins' clock since the first frame (GameClock.h)
};

// Builds the reference image, shaped by every scenario, and applies every breakage option; the
// frame-independent settings (reports per frame, stick, automatic behaviour) are kept for every frame.
// Then each scenario sets itself up. On failure error says why.
bool PrepareHostImage(const StandinOptions& options, std::string& error);
// Makes the engine's DirectInput mouse device pointer non-null, as the engine's client does once it
// has created the device.
void CreateDirectInputMouse();
// One engine frame on the calling (game) thread, with each scenario's part of the frame's input.
void RunEngineFrame(const FramePlan& plan);
CameraValues ReadCameraValues();
EngineCounts ReadEngineCounts();
// Calls that broke the calling convention so far, and a text per stored fault (CallChecks.h).
unsigned ConventionFaultCount();
std::vector<std::string> ConventionFaultLines();
