// The game thread: paces frames with Sleep, feeds each frame's mouse counts to the engine with the
// fixed frame time, and records the camera after every frame.
#pragma once
#include <string>
#include <vector>

#include "EngineBridge.h"
#include "MouseScript.h"
#include "Options.h"

struct FrameRecord {
    long long frame = 0;       // 0-based frame number
    MouseCounts counts;        // counts fed in this frame
    bool aim = false;          // the aimer ran in this frame
    CameraValues camera;       // camera values after the frame
    standin::FrameProbe probe; // inside the camera update (appended results columns)
    double timeMs = 0.0;       // performance-counter time after the frame, ms since the first frame
    CurveStepValues curve;     // the frame's curve step
    AimRunValues aimRun;       // the aimer around the hook in this frame (path 0: no aim frame)
    double dt = 0.0;           // the frame time the engine was given
};

struct GamePlan {
    std::vector<MouseCounts> script;  // per-frame counts (when not constant)
    bool constant = false;            // every frame gets constantCounts
    MouseCounts constantCounts;
    double dt = 1.0 / 60.0;           // engine frame time
    int sleepMs = 16;                 // pause between frames
    long long frames = 120;           // -1: until StopGameThread
    int startAtMs = 0;                // first frame not before this process time
    std::string framesAfterLog;       // non-empty: first frame not before the plug-in's log holds this
    std::wstring logPath;             // that log
    std::vector<FrameRange> aimRanges;
    std::vector<FrameRange> takedownRanges;
    int aimVariant = 0;
    CameraFixOptions cameraFix;       // no-camera frames and pauses
    CurveRunOptions curve;            // cameras, settings and stock flag bits per frame
    AimScenarioOptions aim;
    StrictOptions strict;             // varying frame times, null obstruction results
};

bool StartGameThread(const GamePlan& plan);
// True once the last frame has run (or the thread was stopped).
bool GameThreadFinished();
// Asks the thread to stop after its current frame and waits until it has.
void StopGameThread();
// Frames the game thread has finished so far; any thread.
long long FramesRun();
// The game thread's id once it runs, else 0; any thread.
unsigned long GameThreadId();
// The recorded frames; only valid after the thread has finished.
const std::vector<FrameRecord>& GameRecords();
