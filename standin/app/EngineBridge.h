// The stand-in process's view of the host image library: building the image with the breakage the
// command line asks for, the engine's frame, and the camera values the results file reports.
#pragma once
#include <string>
#include <vector>

#include "FrameProbe.h"
#include "CurveOptions.h"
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
    bool curveTiming = false;           // --curve-timing: the results carry timings
};

struct FramePlan {
    MouseCounts counts;          // the frame's mouse counts
    double dt = 0.0;             // the engine's fixed frame time
    bool aim = false;            // run the aimer's Update this frame
    bool takedown = false;       // run it from the takedown movement type instead
    int aimVariant = 0;          // 0 first aimer class, 1 second
    long long frame = 0;         // 0-based frame number (selects the frame's raw deltas)
    bool noCamera = false;       // run the input events but not the chase camera's update
    bool obstructionNull = false;  // the stock obstruction function returns null this frame
    int extraCamera = -1;        // an extra chase camera (2, 3, ...) updates this frame instead
    CurveFrame curve;            // the curve step's camera and settings in this frame
    // Aiming scenario of the frame (AimScenario.cpp):
    int aimPath = 3;             // 1 event, 2 script call, 3 both
    int aimTarget = 0;           // standin::AimTarget
    int takedownCaller = 1;      // standin::Takedown used in takedown frames
    bool aimNullLocals = false;
    double aimDt = -1.0;         // frame time in Locals; < 0: dt
};

// Builds the reference image and applies every breakage option; the frame-independent settings
// (reports per frame, stick, automatic behaviour) are kept for every frame. On failure error says why.
bool PrepareHostImage(const StandinOptions& options, std::string& error);
// Makes the engine's DirectInput mouse device pointer non-null, as the engine's client does once it
// has created the device.
void CreateDirectInputMouse();
// One engine frame on the calling (game) thread.
void RunEngineFrame(const FramePlan& plan);
CameraValues ReadCameraValues();
EngineCounts ReadEngineCounts();
// What the last frame did inside the camera update (FrameProbe.h).
standin::FrameProbe ReadFrameProbe();
// Calls that broke the calling convention so far, and a text per stored fault (CallChecks.h).
unsigned ConventionFaultCount();
std::vector<std::string> ConventionFaultLines();
