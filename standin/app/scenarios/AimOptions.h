// The aiming scenario: which frames run the aimer's "Update" and through which call site, who calls it,
// what the aimer and its view look like frame by frame, and where the aiming names sit in the name
// table. Applied at the image build and before every frame; its columns show the aimer around the hook.
#pragma once
#include <string>
#include <vector>

#include "OptionValues.h"

// The aim frames themselves (kept at the top of StandinOptions: --aim-frames is a game-thread option).
struct AimFrameOptions {
    std::vector<FrameRange> aimRanges;       // --aim-frames A:B
    std::vector<FrameRange> takedownRanges;  // --takedown-frames A:B
    int aimVariant = 0;                      // --aim-class zb|dlc1: 0 or 1
};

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
    bool nameFar = false;                 // --aim-name-far: wanted aim names beyond the first 50000
    bool wideNames = false;               // --wide-aim-names: the aim names as 16-bit name texts
};
