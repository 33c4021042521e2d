// OrvaneStandin.exe: a process that starts up and runs like the game, for end-to-end tests of
// plug-ins. The main thread has the plug-ins loaded (by itself, a proxy DLL or the game thread:
// PluginLoadPlace.h), then runs the start-up timeline and the window's messages; the game thread runs
// the engine frames.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AsiLoader.h"
#include "CursorPatch.h"
#include "EngineBridge.h"
#include "GameLoop.h"
#include "GameWindow.h"
#include "KeyInput.h"
#include "MouseScript.h"
#include "Options.h"
#include "PluginLoadPlace.h"
#include "ProtectionFaults.h"
#include "PluginLogWait.h"
#include "Results.h"
#include "StandinLog.h"
#include "scenarios/Scenario.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadCommandLine = 2;
constexpr int ExitNoImage = 3;
constexpr int ExitNoResults = 4;
constexpr int ExitConventionFault = 5;    // a call through a slot or call site broke the calling convention
constexpr int ExitNoWindow = 6;             // the game window could not be created
constexpr int WindowOnlyDefaultMs = 5000;   // lifetime of a --window-only process without --run-ms
constexpr int FocusThiefMarginMs = 10000;   // the focus window's own limit beyond its planned end
constexpr int FocusThiefStartLimitMs = 60000;  // how long the other window may take to appear
constexpr const wchar_t* ClrModuleName = L"clr.dll";
constexpr const wchar_t* D3d9ModuleName = L"d3d9.dll";  // the stand-in's own, loaded by full path
// The start of the plug-in's log line for a changed GetCursorPos (--patches-after-log).
constexpr const char* CursorPatchReport = "milestone: User32!GetCursorPos patched";
constexpr const wchar_t* FocusWindowTitle = L"Orvane Stand-in \u2013 other program";

struct RunState {
    HWND window = nullptr;          // the game window once created
    bool windowFailed = false;      // creating it failed: the run cannot show what a game shows
    HANDLE focusThief = nullptr;    // the running --focus-away process, if any
    int focusBackAtMs = 0;          // when that process is ended and the game takes the foreground back
    int waitSinceMs = -1;           // when the event that waits for a line of the plug-in's log came due
    int logCheckedAtMs = -1;        // when the plug-in's log was last read for that line
};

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

// Wine under emulation leaves a process only about 120 MB to allocate from; this tells how much is
// left, by reserving 1 MB blocks until none is left and giving them back. Only while this is the
// process's one thread: the probe briefly leaves nothing for anybody else.
unsigned FreeAddressSpaceMb() {
    std::vector<void*> blocks;
    while (void* block = VirtualAlloc(nullptr, 1u << 20, MEM_RESERVE, PAGE_NOACCESS)) blocks.push_back(block);
    for (void* block : blocks) VirtualFree(block, 0, MEM_RELEASE);
    return static_cast<unsigned>(blocks.size());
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

// True when the event may go out now; later events keep their spacing to it (the slip of the run loop).
bool EventMayGo(const TimedEvent& event, const StandinOptions& options, RunState& state, int now) {
    const std::string awaited = AwaitedLine(event, options);
    if (awaited.empty()) return true;
    if (state.waitSinceMs < 0) state.waitSinceMs = now;
    if (state.logCheckedAtMs >= 0 && now - state.logCheckedAtMs < PluginLogPollMs) return false;
    state.logCheckedAtMs = now;
    bool go = PluginLogHolds(PluginLogPath(options), awaited);
    if (go && now - state.waitSinceMs >= PluginLogPollMs) {
        Step("events: \"%s\" in the plug-in's log after %d ms of waiting", awaited.c_str(), now - state.waitSinceMs);
    } else if (!go && now - state.waitSinceMs >= PluginLogWaitLimitMs) {
        Fail("waited %d ms for \"%s\" in the plug-in's log; the event goes out now", PluginLogWaitLimitMs,
             awaited.c_str());
        go = true;
    }
    if (go) state.waitSinceMs = -1;
    return go;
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
                Fail("cannot create the game window (%lu)", GetLastError());
            } else {
                Step("window: created %08lX, class %s, foreground: %s",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(state.window)),
                     Utf8(GameWindowClass).c_str(), GetForegroundWindow() == state.window ? "yes" : "no");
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

int RunWindowOnly(const StandinOptions& options) {
    HWND window = CreateGameWindow(FocusWindowTitle);
    if (window == nullptr) {
        Fail("cannot create the window (%lu)", GetLastError());
        return ExitNoImage;
    }
    int until = ElapsedMs() + (options.runMs >= 0 ? options.runMs : WindowOnlyDefaultMs);
    while (ElapsedMs() < until) PumpMessages(10);
    DestroyWindow(window);
    return ExitDone;
}

bool LoadPlugins(const StandinOptions& options) {
    if (!options.pluginDir.empty()) {
        Step("asi: another loader loads the plug-ins from %s", Utf8(options.pluginDir).c_str());
        AdoptPluginsIn(options.pluginDir);
        return true;
    }
    std::vector<std::wstring> files = options.asiFiles;
    if (files.empty()) {
        std::wstring folder = options.gameDir.empty() ? ExeFolder() : options.gameDir;
        files = FindGameAsiFiles(folder);
        Step("asi: %u plug-in(s) in %s, its scripts\\ and plugins\\", static_cast<unsigned>(files.size()),
             Utf8(folder).c_str());
    }
    std::vector<std::wstring> loaded;
    for (const std::wstring& file : files) {
        // A loader loads a path once, however often it comes across it.
        if (std::any_of(loaded.begin(), loaded.end(), [&file](const std::wstring& done) { return SamePath(done, file); })) {
            Step("asi: %s already loaded, skipped", Utf8(file).c_str());
            continue;
        }
        loaded.push_back(file);
        if (!options.iniFile.empty() && !PlaceIniNextTo(options.iniFile, file)) return false;
        LoadAsi(file, options.initializeAsiCalls);
    }
    return true;
}

// The game thread already plays; the plug-ins come in the middle of its frames, as with a loader that
// loads them at the game's first call of a system function (on the game thread itself with
// --asi-load-from game-thread).
bool LoadPluginsDuringFrames(const StandinOptions& options) {
    if (options.lifetime.loadFrom == AsiLoadFrom::GameThread) return LoadPluginsAtPlace();
    constexpr int FramesStartLimitMs = 60000;
    const int limit = ElapsedMs() + FramesStartLimitMs;
    while (FramesRun() < options.lifetime.loadAfterFrames && !GameThreadFinished() && ElapsedMs() < limit) Sleep(1);
    Step("asi: loading during frames, %lld frames run", FramesRun());
    return LoadPluginsAtPlace();
}

GamePlan MakeGamePlan(const StandinOptions& options, const std::vector<MouseCounts>& script) {
    GamePlan plan;
    plan.script = script;
    plan.constant = options.mouseConstant;
    plan.constantCounts = MouseCounts{options.mouseConstX, options.mouseConstY};
    plan.dt = options.dt;
    plan.sleepMs = options.frameSleepMs >= 0 ? options.frameSleepMs : static_cast<int>(std::lround(options.dt * 1000.0));
    plan.frames = FramesToRun(options, static_cast<int>(script.size()));
    plan.startAtMs = options.gameStartMs;
    // Called right after the plug-ins were loaded: "now" is the load time.
    if (options.gameStartAfterLoadMs >= 0)
        plan.startAtMs = std::max(plan.startAtMs, ElapsedMs() + options.gameStartAfterLoadMs);
    if (!options.framesAfterLog.empty() || !options.frameLogWaits.empty()) plan.logPath = PluginLogPath(options);
    plan.framesAfterLog = options.framesAfterLog;
    plan.options = options;
    return plan;
}

// After the last frame: --keep-alive-ms, and with --keep-alive-until-log until the plug-in has written
// TEXT after that frame, such as the diagnostics line that counts the last frames (at most
// PluginLogWaitLimitMs more; then it says so and the run ends).
struct AfterLastFrame {
    int doneAtMs = -1;        // when the game thread was seen finished
    size_t logSizeAtEnd = 0;  // the plug-in's log then: only text written later counts
    int lastPollMs = 0;
};

void NoteGameDone(const StandinOptions& options, AfterLastFrame& after, int now) {
    if (after.doneAtMs >= 0 || !GameThreadFinished()) return;
    after.doneAtMs = now;
    if (!options.keepAliveUntilLog.empty()) after.logSizeAtEnd = PluginLogSize(PluginLogPath(options));
}

bool KeptAliveEnough(const StandinOptions& options, AfterLastFrame& after, int now) {
    if (after.doneAtMs < 0 || now - after.doneAtMs < options.keepAliveMs) return false;
    const std::string& text = options.keepAliveUntilLog;
    if (text.empty()) return true;
    if (now - after.lastPollMs < PluginLogPollMs) return false;
    after.lastPollMs = now;
    if (PluginLogHolds(PluginLogPath(options), text, after.logSizeAtEnd)) {
        Step("keep-alive: \"%s\" in the plug-in's log %d ms after the last frame", text.c_str(), now - after.doneAtMs);
        return true;
    }
    if (now - after.doneAtMs < options.keepAliveMs + PluginLogWaitLimitMs) return false;
    Fail("waited %d ms after the last frame for \"%s\" in the plug-in's log; the run ends now",
         now - after.doneAtMs, text.c_str());
    return true;
}

int Run(int argc, wchar_t** argv) {
    StandinOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        Fail("%s", error.c_str());
        return ExitBadCommandLine;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        std::fflush(stdout);
        return ExitDone;
    }
    SetVerbose(options.verbose);
    if (options.windowOnly) return RunWindowOnly(options);

    std::vector<MouseCounts> script;
    if (!options.mouseFile.empty() && !LoadMouseScript(options.mouseFile, script, error)) {
        Fail("%s: %s", Utf8(options.mouseFile).c_str(), error.c_str());
        return ExitBadCommandLine;
    }
    for (const Scenario* scenario : Scenarios()) {
        if (scenario->load && !scenario->load(options, error)) {
            Fail("%s", error.c_str());
            return ExitBadCommandLine;
        }
    }
    Step("memory: %u MB of address space free before the image is built", FreeAddressSpaceMb());
    if (!PrepareHostImage(options, error)) {
        Fail("host image: %s", error.c_str());
        return ExitNoImage;
    }
    Step("image: built, %u MB of address space left", FreeAddressSpaceMb());
    if (!PreparePluginLoad(options.lifetime, [&options] { return LoadPlugins(options); })) return ExitNoResults;
    const bool loadDuringFrames = PluginsLoadDuringFrames(options.lifetime);
    if (!loadDuringFrames && !LoadPluginsAtPlace()) return ExitNoResults;

    RunState state;
    std::vector<TimedEvent> timeline = BuildTimeline(options);
    size_t nextEvent = 0;
    if (!StartGameThread(MakeGamePlan(options, script))) return ExitNoResults;
    if (loadDuringFrames && !LoadPluginsDuringFrames(options)) {
        StopGameThread();
        return ExitNoResults;
    }

    AfterLastFrame after;
    int slipMs = 0;  // how late the last event ended: later events keep their spacing to it
    int adoptedAtMs = -PluginLogPollMs;  // --plugin-dir: when the modules were last looked through
    for (;;) {
        int now = ElapsedMs();
        // Another loader loads at a moment of its own (often while the game loads a module, an event
        // here): its plug-ins are looked for right after each event and every poll interval.
        if (!options.pluginDir.empty() && now - adoptedAtMs >= PluginLogPollMs) {
            AdoptPluginsIn(options.pluginDir);
            adoptedAtMs = now;
        }
        if (nextEvent < timeline.size() && timeline[nextEvent].atMs + slipMs <= now &&
            EventMayGo(timeline[nextEvent], options, state, now)) {
            const int plannedMs = timeline[nextEvent].atMs;
            if (IsKeyEvent(timeline[nextEvent])) {
                FireKeys(timeline, nextEvent);
            } else {
                Fire(timeline[nextEvent++], state);
            }
            slipMs = ElapsedMs() - plannedMs;  // an event that waited (the focus window) delays the rest
            adoptedAtMs = -PluginLogPollMs;
            continue;
        }
        CheckFocusThief(state, now);
        NoteGameDone(options, after, now);
        // A game that has stopped playing cannot show what an unload does: the run ends anyway.
        const bool unloadSettled = PluginUnloadSettled(options.lifetime, FramesRun()) || GameThreadFinished();
        // --run-ms fixes the length of the run, shifted like the events when they slipped (a slow start
        // under load), and never before every event has fired and the focus window is gone.
        if (options.runMs >= 0) {
            const bool eventsDone = nextEvent >= timeline.size() && state.focusThief == nullptr;
            if (eventsDone && unloadSettled && now >= options.runMs + slipMs) break;
        } else if (KeptAliveEnough(options, after, now)) {
            break;
        }
        PumpMessages(5);
    }
    StopGameThread();
    if (state.focusThief != nullptr) {
        TerminateProcess(state.focusThief, 0);
        CloseHandle(state.focusThief);
    }
    bool written = true;
    if (!options.resultsFile.empty()) {
        written = WriteResults(options.resultsFile, options, ReadCameraValues(), ReadEngineCounts());
    }
    Step("exit: %u frames", static_cast<unsigned>(GameRecords().size()));
    if (!written) return ExitNoResults;
    if (ConventionFaultCount() > 0) {
        for (const std::string& fault : ConventionFaultLines()) Fail("calling convention broken: %s", fault.c_str());
        return ExitConventionFault;
    }
    return state.windowFailed ? ExitNoWindow : ExitDone;
}

}  // namespace

int main() {
    StartClock();
    // From the first instruction on, a crash ends the process with its report instead of a debugger.
    ReportUnhandledFaults();
    PrepareWindowSystem();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) {
        Fail("cannot read the command line");
        return ExitBadCommandLine;
    }
    int code = Run(argc, argv);
    // A game ends with ExitProcess: plug-ins then see a detach for the process's end, with their
    // other threads already gone.
    ExitProcess(static_cast<UINT>(code));
}
