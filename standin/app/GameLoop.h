// The game thread: paces frames with Sleep, feeds each frame's mouse counts to the engine with the
// frame time, lets every scenario plan, enter and leave each frame (scenarios/Scenario.h), and
// records the camera after every frame.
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
    std::wstring logPath;             // that log (also for options.frameLogWaits)
    StandinOptions options;           // what the scenarios play, frame by frame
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
