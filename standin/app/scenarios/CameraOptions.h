// The camera-fix scenario: raw axis deltas, the game's input script, frames without a chase-camera
// update, pauses, preset flag bits, pre-hooks of another plug-in that land after the plug-in's build
// check; its columns show what happened inside the chase camera's update.
#pragma once
#include <string>
#include <vector>

struct FramePause {
    int frame = 0;   // before this frame (0-based)
    int ms = 0;      // the game thread sleeps this long
};

struct RawDelta {
    int frame = 0;   // 0-based frame
    bool y = false;  // MouseY (aLookUp) instead of MouseX (aTurn)
    float delta = 0.0f;
};

struct CameraFixOptions {
    std::wstring deltaFile;                  // --mouse-deltas FILE: "FRAME,x|y,DELTA" lines
    std::vector<RawDelta> deltas;            // read from deltaFile
    bool inputScript = false;                // --input-script
    bool frameTimes = false;                 // --frame-times 1: fill the time_ms column (else 0: runs compare equal)
    std::vector<int> noCameraFirst;          // --no-camera-frames A:B (first, last pairs)
    std::vector<int> noCameraLast;
    std::vector<FramePause> pauses;          // --pause FRAME:MS
    bool presetFlags = false;                // --preset-flags CHASE,SETTINGS given
    unsigned long presetChaseFlags = 0;      // ORed into camera 0's chase flags (+0x120) before the first frame
    unsigned long presetSettingsFlags = 0;   // ORed into its m_settings +0xA4
    std::vector<unsigned long> lateSlots;    // --prehook-late-slot OFFSET
    std::vector<unsigned long> lateSites;    // --prehook-late-callsite ADDRESS
};
