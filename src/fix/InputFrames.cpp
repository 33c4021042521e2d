#include "fix/InputFrames.h"

#include <cmath>

namespace {

bool UpdatedSinceEvents = false;  // a camera or aimer updated since the last axis event
bool FrameHasUpdate = false;      // a camera or aimer updated in the current frame
bool BatchFollowsUpdate = false;  // the current run of axis events began right after an update
double LastEventTime = -1.0;      // NowSeconds of the last axis event
double LastUpdateTime = -1.0;     // NowSeconds of the last update call (or the end of its work)
double LastUpdateDt = 0.0;        // the frame time the host passed to the last update

// Two calls at least this far apart are in different frames. A frame's events come back to back, and
// so do its updates; the next frame comes a frame time later. A frame time that is no time (0, negative,
// NaN) gives no gap, so every call counts as the same frame.
double HalfFrame(double dt) {
    if (!(dt > 0.0)) return HUGE_VAL;
    return 0.5 * dt;
}

bool SameFrame(double now, double previous, double dt) { return previous >= 0.0 && !(now - previous >= HalfFrame(dt)); }

void BeginFrame() {
    ++InputFrame;
    FrameStartSumX = TakenCountSumX;
    FrameStartSumY = TakenCountSumY;
    FrameHasUpdate = false;
    FrameMergedIdleFrames = false;
}

}  // namespace

bool NoteAxisEvent(double now) {
    if (UpdatedSinceEvents) {
        BeginFrame();
        UpdatedSinceEvents = false;
        BatchFollowsUpdate = true;
    } else if (!SameFrame(now, LastEventTime, LastUpdateDt)) {
        // A later frame's events with no update before them: the frame takes them in, and its own counts
        // start here, so that an object idle for longer than 0.25 s drops what came before.
        BatchFollowsUpdate = false;
        FrameMergedIdleFrames = true;
        FrameStartSumX = TakenCountSumX;
        FrameStartSumY = TakenCountSumY;
    }
    LastEventTime = now;
    return BatchFollowsUpdate;
}

bool MouseIsLive(bool batchFollowsUpdate, double now) {
    // Written as "less than" so that a NaN difference reads as not live.
    return batchFollowsUpdate || now - LastTweakYawTime < LiveSeconds || now - LastAimTime < LiveSeconds;
}

CameraInputSlot& BeginObjectUpdate(const void* object, double now, float dt) {
    if (FrameHasUpdate && !SameFrame(now, LastUpdateTime, dt)) BeginFrame();  // a frame without input events
    // The frame's events came a frame or more before its first update: frames without updates passed.
    if (!FrameHasUpdate && !SameFrame(now, LastEventTime, dt)) FrameMergedIdleFrames = true;
    FrameHasUpdate = true;
    UpdatedSinceEvents = true;
    LastUpdateTime = now;
    LastUpdateDt = dt;
    return FindCameraSlot(object, now);
}

void EndObjectUpdate(double now) { LastUpdateTime = now; }
