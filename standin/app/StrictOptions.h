// Command-line options that make the stand-in as strict as the game where a plug-in could otherwise
// get away with less: key names that only look like the mouse, engine functions that answer less,
// frame times that change from frame to frame, pre-hooks of another plug-in at a stated time.
#pragma once
#include <string>
#include <vector>

struct StrictFrameRange {
    int first = 0;   // 0-based, inclusive
    int last = -1;
};

struct StrictOptions {
    int mouseNameNumber = 0;                   // --mouse-name-number N: FName number of MouseX / MouseY
    int mouseKeys = 0;                         // --mouse-keys own|swapped|other-number (standin::MouseKeys)
    std::vector<StrictFrameRange> obstructionNull;  // --obstruction-null A:B: the stock function returns null
    unsigned dtJitterSeed = 0;                 // --dt-jitter SEED:FRACTION: each frame's dt is
    double dtJitter = 0.0;                     // dt x (1 + FRACTION x u), u from a seeded generator in -1..1
    int extraCameras = 0;                      // --extra-cameras N: N more chase cameras; odd frames update
                                               // them in turn, even frames camera 0
    bool aimWithCamera = false;                // --aim-with-camera 1: aim frames update the chase camera too
    int latePreHooksFrame = -1;                // --prehook-late-frame F: late pre-hooks right before frame F
};

bool InStrictRanges(const std::vector<StrictFrameRange>& ranges, long long frame);
// The frame time of a frame: dt, or dt with the seeded jitter (the same for the same seed and frame).
double StrictFrameDt(const StrictOptions& options, double dt, long long frame);
// The extra chase camera a frame updates (2, 3, ...), or -1 for the usual choice.
int StrictExtraCamera(const StrictOptions& options, long long frame);
