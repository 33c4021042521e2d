// Strictness: what the game does and a plug-in must live with, where the stand-in could otherwise let
// it get away with less: key names that only look like the mouse, engine functions that answer less,
// frame times that change from frame to frame, more cameras than a plug-in keeps slots for, the aimer
// and the chase camera in one frame, pre-hooks of another plug-in at a stated time. Its column shows
// the frame time the engine was given.
#pragma once
#include <vector>

#include "OptionValues.h"

struct StrictOptions {
    int mouseNameNumber = 0;                   // --mouse-name-number N: FName number of MouseX / MouseY
    int mouseKeys = 0;                         // --mouse-keys own|swapped|other-number (standin::MouseKeys)
    std::vector<FrameRange> obstructionNull;   // --obstruction-null A:B: the stock function returns null
    unsigned dtJitterSeed = 0;                 // --dt-jitter SEED:FRACTION: each frame's dt is
    double dtJitter = 0.0;                     // dt x (1 + FRACTION x u), u from a seeded generator in -1..1
    int extraCameras = 0;                      // --extra-cameras N: N more chase cameras; odd frames update
                                               // them in turn, even frames camera 0
    bool aimWithCamera = false;                // --aim-with-camera 1: aim frames update the chase camera too
    int latePreHooksFrame = -1;                // --prehook-late-frame F: late pre-hooks right before frame F
};
