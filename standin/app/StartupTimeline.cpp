#include "StartupTimeline.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CursorPatch.h"
#include "EngineBridge.h"
#include "GameWindow.h"
#include "KeyInput.h"
#include "PluginFiles.h"
#include "PluginLogWait.h"
#include "StandinLog.h"
#include "scenarios/Scenario.h"

namespace {

constexpr int FocusThiefMarginMs = 10000;      // the focus window's own limit beyond its planned end
constexpr int FocusThiefStartLimitMs = 60000;  // how long the other window may take to appear
constexpr const wchar_t* ClrModuleName = L"clr.dll";
constexpr const wchar_t* D3d9ModuleName = L"d3d9.dll";  // the stand-in's own, loaded by full path
// The start of the plug-in's log line for a changed GetCursorPos (--patches-after-log).
constexpr const char* CursorPatchReport = "milestone: User32!GetCursorPos patched";

struct RunState {
    std::vector<TimedEvent> timeline;
    size_t nextEvent = 0;
    int slipMs = 0;                 // how late the last event ended: later events keep their spacing to it
    HWND window = nullptr;          // the game window once created
    bool windowFailed = false;      // creating it failed: the run cannot show what a game shows
    HANDLE focusThief = nullptr;    // the running --focus-away process, if any
    int focusBackAtMs = 0;          // when that process is ended and the game takes the foreground back
    std::unique_ptr<PluginLogWait> eventWait;  // the due event's wait for a line of the plug-in's log
    int keyUpWaitSinceMs = -1;      // --keys-up-after-poll: when the due key event began to wait for a poll
};
RunState State;  // main thread

// Every scenario's start-up events (the timeline's, the keys'), in time order.
std::vector<TimedEvent> BuildTimeline(const StandinOptions& options) {
    std::vector<TimedEvent> events;
    for (const Scenario* scenario : Scenarios()) {
        if (scenario->addEvents) scenario->addEvents(options, events);
    }
    // Stable: events of the same time keep the order they were added in (CLR before d3d9, down before up).
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.atMs < b.atMs; });
    return events;
}

void LoadByPath(const std::wstring& path, const char* what) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        Fail("cannot load %s (%lu)", what, GetLastError());
        return;
    }
    Step("start-up: %s loaded at %08lX", what, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module)));
}

// The away time starts when the other window really has the foreground: its process starts slowly
// under emulation, and a key meant for "away" must not reach the game while it still has the focus.
void WaitUntilAway(const RunState& state) {
    if (state.focusThief == nullptr) return;
    const int limit = ElapsedMs() + FocusThiefStartLimitMs;
    while (ElapsedMs() < limit && WaitForSingleObject(state.focusThief, 0) != WAIT_OBJECT_0) {
        HWND front = GetForegroundWindow();
        if (front != nullptr && front != state.window) {
            Step("focus: the other window is in the foreground");
            return;
        }
        PumpMessages(10);
    }
    Fail("the other window did not take the foreground within %d ms", FocusThiefStartLimitMs);
}

bool IsKeyEvent(const TimedEvent& event) { return event.kind == EventKind::KeyDown || event.kind == EventKind::KeyUp; }

// The line of the plug-in's log an event waits for, or "" when it goes out on time. With
// --keys-after-log, key and focus events wait for that line; with --patches-after-log the first
// GetCursorPos patch waits for that line and the second one for the plug-in's report of the first, so
// that a plug-in that started slowly (a loaded machine) still sees every key and both patches.
std::string AwaitedLine(const TimedEvent& event, const StandinOptions& options) {
    if (IsKeyEvent(event) || event.kind == EventKind::FocusAway) return options.keysAfterLog;
    if (event.kind != EventKind::PatchCursor || options.patchesAfterLog.empty()) return std::string();
    return event.argument == 1 ? options.patchesAfterLog : std::string(CursorPatchReport);
}

// --keys-up-after-poll: a key-up waits until a poll of the plug-in has seen the key down, and a key-down until
// one has seen the key's last release, at most KeyUpPollLimitMs each; a key that goes on unseen says so.
bool KeyMayGo(const TimedEvent& event, const StandinOptions& options, RunState& state) {
    if (!IsKeyEvent(event) || !options.keysUpAfterPoll) return true;
    const unsigned key = static_cast<unsigned>(event.argument);
    const bool down = event.kind == EventKind::KeyDown;
    const bool unseen = down ? ReleaseUnseen(key) : PollsSeenDown(key) == 0;
    if (unseen) {
        if (state.keyUpWaitSinceMs < 0) state.keyUpWaitSinceMs = ElapsedMs();
        if (ElapsedMs() - state.keyUpWaitSinceMs < KeyUpPollLimitMs) return false;
        Step("key: 0x%02X goes %s unseen: no poll of the plug-in in %d ms", key, down ? "down, its release" : "up",
             KeyUpPollLimitMs);
    }
    state.keyUpWaitSinceMs = -1;
    return true;
}

// True when the event may go out now; later events keep their spacing to it (the slip of the run loop).
bool EventMayGo(const TimedEvent& event, const StandinOptions& options, RunState& state) {
    if (!KeyMayGo(event, options, state)) return false;
    const std::string awaited = AwaitedLine(event, options);
    if (awaited.empty()) return true;
    if (!state.eventWait)
        state.eventWait = std::make_unique<PluginLogWait>(PluginLogPath(options), awaited, "the event goes out now");
    const LogWaitState wait = state.eventWait->Check();
    if (wait == LogWaitState::Waiting) return false;
    const int waitedMs = state.eventWait->WaitedMs();
    if (wait == LogWaitState::Seen && waitedMs >= PluginLogPollMs)
        Step("events: \"%s\" in the plug-in's log after %d ms of waiting", awaited.c_str(), waitedMs);
    state.eventWait.reset();
    return true;
}

// Keys planned for the same moment go out in one SendInput call, as two keys pressed together would:
// a poll of the plug-in can then never see one of them without the other.
void FireKeys(const std::vector<TimedEvent>& timeline, size_t& nextEvent) {
    const TimedEvent& first = timeline[nextEvent];
    std::vector<KeyStroke> strokes;
    while (nextEvent < timeline.size() && IsKeyEvent(timeline[nextEvent]) && timeline[nextEvent].atMs == first.atMs) {
        const TimedEvent& event = timeline[nextEvent++];
        strokes.push_back(KeyStroke{static_cast<unsigned>(event.argument), event.kind == EventKind::KeyDown});
    }
    if (!SendKeys(strokes)) Fail("SendInput refused key 0x%02X (%lu)", first.argument, GetLastError());
}

void Fire(const TimedEvent& event, RunState& state) {
    switch (event.kind) {
        case EventKind::LoadClr:
            LoadByPath(ExeFolder() + L"\\" + ClrModuleName, "CLR module");
            break;
        case EventKind::LoadD3d9:
            LoadByPath(ExeFolder() + L"\\" + D3d9ModuleName, "d3d9.dll");
            break;
        case EventKind::CreateWindow:
            state.window = CreateGameWindow(GameWindowTitle);
            if (state.window == nullptr) {
                state.windowFailed = true;
                const DWORD error = GetLastError();
                Fail("cannot create the game window (%lu); the display driver at start: %s", error, DisplayDriverReport());
            } else {
                Step("window: created %08lX, class %s, foreground: %s; the display driver at start: %s",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(state.window)),
                     Utf8(GameWindowClass).c_str(), GetForegroundWindow() == state.window ? "yes" : "no",
                     DisplayDriverReport());
            }
            break;
        case EventKind::PatchCursor:
            PatchGetCursorPos(event.argument);
            break;
        case EventKind::DirectInputMouse:
            CreateDirectInputMouse();
            Step("start-up: DirectInput mouse device created");
            break;
        case EventKind::KeyDown:
        case EventKind::KeyUp:
            break;  // sent by FireKeys, together with the other keys of the same moment
        case EventKind::FocusAway:
            if (state.focusThief != nullptr) {
                Fail("a focus window is still open; --focus-away at %d ms skipped", event.atMs);
                break;
            }
            // The other program's own start-up is slow under emulation; its window is closed by the
            // clock of this process, so the away time ends when the command line says.
            state.focusThief = StartFocusThief(event.argument + FocusThiefMarginMs);
            WaitUntilAway(state);
            state.focusBackAtMs = ElapsedMs() + event.argument;
            break;
    }
}

// After the other program's window has gone, the game takes the foreground back, as a player's
// click into the game would.
void CheckFocusThief(RunState& state, int now) {
    if (state.focusThief == nullptr) return;
    bool ended = WaitForSingleObject(state.focusThief, 0) == WAIT_OBJECT_0;
    if (!ended && now < state.focusBackAtMs) return;
    if (!ended) {
        TerminateProcess(state.focusThief, 0);
        WaitForSingleObject(state.focusThief, 2000);
    }
    CloseHandle(state.focusThief);
    state.focusThief = nullptr;
    bool ours = BringToForeground(state.window);
    Step("focus: other window closed; game window in the foreground: %s", ours ? "yes" : "no");
}

}  // namespace

void StartTimeline(const StandinOptions& options) { State.timeline = BuildTimeline(options); }

bool FireDueEvent(const StandinOptions& options) {
    RunState& state = State;
    if (state.nextEvent >= state.timeline.size()) return false;
    const TimedEvent& event = state.timeline[state.nextEvent];
    if (event.atMs + state.slipMs > ElapsedMs() || !EventMayGo(event, options, state)) return false;
    const int plannedMs = event.atMs;
    if (IsKeyEvent(event)) {
        FireKeys(state.timeline, state.nextEvent);
    } else {
        Fire(state.timeline[state.nextEvent++], state);
    }
    state.slipMs = ElapsedMs() - plannedMs;  // an event that waited (the focus window) delays the rest
    return true;
}

void CheckFocusWindow() { CheckFocusThief(State, ElapsedMs()); }

bool TimelineDone() { return State.nextEvent >= State.timeline.size() && State.focusThief == nullptr; }

int TimelineSlipMs() { return State.slipMs; }

bool GameWindowFailed() { return State.windowFailed; }

void EndTimeline() {
    if (State.focusThief == nullptr) return;
    TerminateProcess(State.focusThief, 0);
    CloseHandle(State.focusThief);
    State.focusThief = nullptr;
}
