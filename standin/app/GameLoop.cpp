#include "GameLoop.h"

#include <windows.h>

#include <atomic>

#include "GameClock.h"
#include "PluginLogWait.h"
#include "StandinLog.h"
#include "scenarios/Scenario.h"

namespace {
GamePlan Plan;                            // copied before the thread starts, read only by it afterwards
std::vector<FrameRecord> Records;         // written by the game thread, read after it has finished
std::atomic<bool> StopRequested{false};   // main thread -> game thread
std::atomic<bool> Finished{false};        // game thread -> main thread
HANDLE FinishedEvent = nullptr;           // set by the game thread after its last frame
std::atomic<long long> FramesDone{0};     // game thread -> any thread
std::atomic<unsigned long> ThreadId{0};   // the game thread's id, set before its first frame

// --frames-after-log and --frame-after-log: a frame waits until the plug-in has written the line (at
// most the wait's limit, then it says so and goes on).
void WaitForLogBeforeFrame(const std::string& text, long long frame) {
    const int since = ElapsedMs();
    const std::string instead = "frame " + std::to_string(frame) + " starts now";
    if (WaitForPluginLogLine(Plan.logPath, text, instead, &StopRequested) != LogWaitState::Seen) return;
    Step("game: \"%s\" in the plug-in's log after %d ms of waiting (frame %lld)", text.c_str(), ElapsedMs() - since,
         frame);
}

void WaitForFrameLogLines(long long frame) {
    for (const FrameLogWait& wait : Plan.options.frameLogWaits) {
        if (wait.frame == frame) WaitForLogBeforeFrame(wait.text, frame);
    }
}

DWORD WINAPI GameThreadMain(void*) {
    ThreadId.store(GetCurrentThreadId());
    const std::vector<const Scenario*>& scenarios = Scenarios();
    while (ElapsedMs() < Plan.startAtMs && !StopRequested.load()) Sleep(5);
    if (!Plan.framesAfterLog.empty()) WaitForLogBeforeFrame(Plan.framesAfterLog, 0);
    for (const Scenario* scenario : scenarios) {
        if (scenario->beforeFirstFrame) scenario->beforeFirstFrame(Plan.options);
    }
    Step("game: first frame (dt %.6f s, %lld frames, %s clock)", Plan.dt, Plan.frames, WallClockInUse() ? "wall" : "game");
    for (long long frame = 0; (Plan.frames < 0 || frame < Plan.frames) && !StopRequested.load(); ++frame) {
        WaitForFrameLogLines(frame);
        FramePlan step;
        step.frame = frame;
        step.counts = CountsForFrame(Plan.script, Plan.constant, Plan.constantCounts, frame);
        step.dt = Plan.dt;
        for (const Scenario* scenario : scenarios) {
            if (scenario->planFrame) scenario->planFrame(Plan.options, step);
        }
        // The frame begins: the plug-ins' clock moves on by its time, before anything of it runs.
        AdvanceGameClock(step.dt + step.clockGap);
        // The game reads the tick count in every frame through its kernel32 import: a loader that hooks
        // that import loads the plug-ins right here, mid-frame (--asi-load-from game-thread).
        GetTickCount();
        RunEngineFrame(step);
        step.msSinceFirstFrame = GameClockMsSinceFirstFrame();
        for (const Scenario* scenario : scenarios) {
            if (scenario->leaveFrame) scenario->leaveFrame(Plan.options, step);
        }

        FrameRecord record;
        record.frame = frame;
        record.counts = step.counts;
        record.aim = step.aim;
        record.camera = ReadCameraValues();
        Records.push_back(record);
        FramesDone.store(frame + 1);
        // A broken calling convention would have crashed the game: the run ends here.
        if (ConventionFaultCount() > 0) break;
        if (Plan.sleepMs > 0) Sleep(static_cast<DWORD>(Plan.sleepMs));
    }
    Step("game: last frame done (%u frames)", static_cast<unsigned>(Records.size()));
    Finished.store(true);
    SetEvent(FinishedEvent);
    return 0;
}
}  // namespace

bool StartGameThread(const GamePlan& plan) {
    Plan = plan;
    if (Plan.frames > 0) Records.reserve(static_cast<size_t>(Plan.frames < 1000000 ? Plan.frames : 1000000));
    FinishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = FinishedEvent ? CreateThread(nullptr, 0, GameThreadMain, nullptr, 0, nullptr) : nullptr;
    if (thread == nullptr) {
        Fail("cannot start the game thread (%lu)", GetLastError());
        Finished.store(true);
        return false;
    }
    CloseHandle(thread);
    return true;
}

bool GameThreadFinished() { return Finished.load(); }

long long FramesRun() { return FramesDone.load(); }

unsigned long GameThreadId() { return ThreadId.load(); }

void StopGameThread() {
    StopRequested.store(true);
    if (FinishedEvent == nullptr) return;
    if (WaitForSingleObject(FinishedEvent, 10000) != WAIT_OBJECT_0) Fail("the game thread did not stop within 10 s");
}

const std::vector<FrameRecord>& GameRecords() { return Records; }
