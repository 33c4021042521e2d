// Aiming scenarios of the command line: which call site runs the aimer's "Update", who calls it,
// what the aimer and its view look like frame by frame, and where the aiming names sit in the name
// table. Parsed by the option table (OptionTable.cpp), applied at the image build and before every frame.
#pragma once
#include <string>
#include <vector>

struct AimViewChange {        // --aim-view F:ZOOM:FOV:REMOTE[:split], from frame F on
    int frame = 0;
    bool zoomed = false;
    double fov = 70.0;
    double remoteFov = 0.0;   // > 0: the remote view at +0xA0/+0xC8 with this fov; 0: none
    bool split = false;       // the remote view at +0xC8 only: not usable
};

struct AimFrameOverride {     // --aim-null KIND@A:B, --aim-dt DT@A:B
    std::string kind;         // owner, limits, locals, or "dt"
    int first = 0;
    int last = -1;
    double dt = 0.0;
};

struct AimChoice {             // a choice for all frames (first > last) or for frames first..last
    int value = 0;
    int first = 1;
    int last = 0;
};

struct AimScenarioOptions {
    int path = 3;                         // --aim-path event|call|both: 1, 2, 3 (both: event first)
    std::vector<AimChoice> targets;       // --aim-target NAME[@A:B]: 0 aimer, 1 zb, 2 dlc1, 3 numbered-class,
                                          // 4 case-function, 5 case-class; later entries win
    std::vector<AimChoice> callers;       // --takedown-caller NAME[@A:B]: 1 class .. 5 case-decoy
    bool scenarios = false;               // --aim-scenarios: build the decoy and chain objects
    double yawRate = -1.0;                // --aim-yaw-rate F; set: tuningSet bit 1
    double pitchScale = 0.0;              // --aim-pitch-scale F; bit 2
    double pitchMin = 0.0, pitchMax = 0.0;  // --aim-limits MIN:MAX; bit 4
    double aimFactorX = 1.0, aimFactorY = 1.0;  // --aim-factors X,Y: player input +0x1B4 / +0x1B8; bit 8
    int tuningSet = 0;
    std::vector<AimViewChange> views;
    std::vector<AimFrameOverride> overrides;
    int nameAt[4] = {-1, -1, -1, -1};     // --aim-name-at NAME=INDEX
    int lateName = -1;                    // --aim-name-late NAME@FRAME
    int lateFrame = -1;
};

struct FramePlan;
namespace standin {
struct ImageOptions;
struct FrameInput;
}  // namespace standin

// Before the image is built: the name placements and the scenario objects.
void ApplyAimImageOptions(const AimScenarioOptions& aim, standin::ImageOptions& image);
// After the build: yaw rate, pitch scale and limits of every aimer.
void ApplyAimSetup(const AimScenarioOptions& aim);
// Before frame: the view and link changes due, the late name, and the frame's aim settings in plan.
void PrepareAimFrame(const AimScenarioOptions& aim, long long frame, FramePlan& plan);
// Turns the frame's aim settings into the engine's frame input.
void ApplyAimFrame(const FramePlan& plan, standin::FrameInput& input);

struct AimRunValues {          // the results' aim columns of one frame
    int path = 0;              // 0 none, 1 event, 2 script call, 3 both
    double inputBefore = 0, inputAfter = 0, pitchBefore = 0, pitchAfter = 0;
    double fov = 0;
    int zoomed = 0;
    double remoteFov = -1;
};
AimRunValues TakeAimRunValues();
