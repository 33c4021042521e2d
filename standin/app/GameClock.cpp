#include "GameClock.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "ImportPatch.h"
#include "StandinLog.h"

namespace {

bool Wall = false;                       // set before any plug-in loads, read-only afterwards
std::atomic<bool> Running{false};        // the first frame has begun: Now holds the game's counter
std::atomic<long long> Now{0};           // the counter the plug-ins read once Running
std::mutex ClockLock;                    // the switch to game time, catch-ups and the sums below
long long Origin = 0;                    // the real counter when the first frame began
long long Base = 0;                      // Now = Base + GameSeconds in counter ticks
double GameSeconds = 0.0;                // sum of every frame's advance
long long Frequency = 1;
// Within a frame each read is a little later than the one before, as a real counter is: one microsecond a
// read, never more than an eighth of the frame's step or a quarter of a millisecond in all, so a frame's
// reads stay before the next frame's start (1 ms at --fps 1000; a --dt-jitter frame at 60 fps is 1.7 ms
// or more) and the frame steps themselves are kept exactly.
constexpr double ReadStepSeconds = 1e-6;
constexpr double LongestDriftSeconds = 0.00025;
constexpr double LongestDriftShare = 0.125;
std::atomic<long long> ReadsThisFrame{0};  // reads since the frame began
std::atomic<long long> DriftCap{0};        // ticks the reads of this frame may run ahead of its start
long long ReadStep = 0;                    // ticks per read

long long RealCounter() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

// Until the first frame the plug-ins read the real counter, under the lock: a reading taken while the
// game thread starts the clock can then never be later than the clock's start.
BOOL WINAPI GameCounter(LARGE_INTEGER* counter) {
    if (counter == nullptr) return QueryPerformanceCounter(counter);
    if (!Running.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(ClockLock);
        if (!Running.load(std::memory_order_relaxed)) {
            counter->QuadPart = RealCounter();
            return TRUE;
        }
    }
    const long long drift = ReadsThisFrame.fetch_add(1, std::memory_order_relaxed) * ReadStep;
    const long long cap = DriftCap.load(std::memory_order_relaxed);
    counter->QuadPart = Now.load(std::memory_order_acquire) + (drift < cap ? drift : cap);
    return TRUE;
}

}  // namespace

void UseWallClock(bool wall) { Wall = wall; }

bool WallClockInUse() { return Wall; }

void AttachGameClock(HMODULE module) {
    if (Wall) return;
    if (RedirectImport(module, "kernel32.dll", "QueryPerformanceCounter", reinterpret_cast<void*>(&GameCounter)) ==
        nullptr) {
        Step("clock: the plug-in does not import QueryPerformanceCounter");
        return;
    }
    std::lock_guard<std::mutex> hold(ClockLock);
    if (!Running.load(std::memory_order_relaxed)) return;
    const long long real = RealCounter();
    const long long lag = real - Now.load(std::memory_order_relaxed);
    if (lag <= 0) return;
    Base += lag;
    Now.store(real, std::memory_order_release);
    Step("clock: game clock moved up %.1f ms to the real counter for a plug-in loaded during frames",
         static_cast<double>(lag) * 1000.0 / static_cast<double>(Frequency));
}

void AdvanceGameClock(double seconds) {
    std::lock_guard<std::mutex> hold(ClockLock);
    if (Origin == 0) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        Frequency = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
        Origin = Base = RealCounter();
        ReadStep = std::llround(ReadStepSeconds * static_cast<double>(Frequency));
    }
    const double drift = seconds * LongestDriftShare < LongestDriftSeconds ? seconds * LongestDriftShare : LongestDriftSeconds;
    DriftCap.store(std::llround(drift * static_cast<double>(Frequency)), std::memory_order_relaxed);
    ReadsThisFrame.store(0, std::memory_order_relaxed);
    GameSeconds += seconds;
    Now.store(Base + std::llround(GameSeconds * static_cast<double>(Frequency)), std::memory_order_release);
    Running.store(!Wall, std::memory_order_release);
}

double GameClockMsSinceFirstFrame() {
    std::lock_guard<std::mutex> hold(ClockLock);
    if (Origin == 0) return 0.0;
    const long long now = Wall ? RealCounter() : Now.load(std::memory_order_relaxed);
    return static_cast<double>(now - Origin) * 1000.0 / static_cast<double>(Frequency);
}
