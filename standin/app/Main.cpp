// OrvaneStandin.exe: a process that starts up and runs like the game, for end-to-end tests of
// plug-ins. The main thread prepares the run (the command line, the scenarios' files, the host image, the
// plug-ins: loaded by itself, a proxy DLL or the game thread, PluginLoading.h), plays it (the game thread
// runs the engine frames while the main thread fires the start-up timeline, StartupTimeline.h, and
// pumps the window's messages until the run's end) and finishes it (the results file, the exit code).
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "EngineBridge.h"
#include "GameLoop.h"
#include "GameWindow.h"
#include "KeyInput.h"
#include "MouseScript.h"
#include "Options.h"
#include "PluginFiles.h"
#include "PluginLoading.h"
#include "PluginLogWait.h"
#include "PluginMonitorEnd.h"
#include "ProtectionFaults.h"
#include "Results.h"
#include "StandinLog.h"
#include "StartupTimeline.h"
#include "scenarios/LifetimeScenario.h"
#include "scenarios/Scenario.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadCommandLine = 2;
constexpr int ExitNoImage = 3;
constexpr int ExitNoResults = 4;
constexpr int ExitConventionFault = 5;    // a call through a slot or call site broke the calling convention
constexpr int ExitNoWindow = 6;             // the game window could not be created
constexpr int WindowOnlyDefaultMs = 5000;   // lifetime of a --window-only process without --run-ms
constexpr const wchar_t* FocusWindowTitle = L"Orvane Stand-in \u2013 other program";
constexpr int KeepGoing = -1;               // a step's result when the run goes on
constexpr DWORD MonitorEndLimitMs = 60000;  // a monitor on its way out, on a loaded emulated machine

// Wine under emulation leaves a process only about 120 MB to allocate from; this tells how much is
// left, by reserving 1 MB blocks until none is left and giving them back. Only while this is the
// process's one thread: the probe briefly leaves nothing for anybody else.
unsigned FreeAddressSpaceMb() {
    std::vector<void*> blocks;
    while (void* block = VirtualAlloc(nullptr, 1u << 20, MEM_RESERVE, PAGE_NOACCESS)) blocks.push_back(block);
    for (void* block : blocks) VirtualFree(block, 0, MEM_RELEASE);
    return static_cast<unsigned>(blocks.size());
}

int RunWindowOnly(const StandinOptions& options) {
    HWND window = CreateGameWindow(FocusWindowTitle);
    if (window == nullptr) {
        const DWORD error = GetLastError();
        Fail("cannot create the window (%lu); the display driver at start: %s", error, DisplayDriverReport());
        return ExitNoImage;
    }
    int until = ElapsedMs() + (options.runMs >= 0 ? options.runMs : WindowOnlyDefaultMs);
    while (ElapsedMs() < until) PumpMessages(10);
    DestroyWindow(window);
    return ExitDone;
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
// TEXT after that frame, such as the diagnostics line that counts the last frames (at most the wait's
// limit more; then it says so and the run ends).
struct AfterLastFrame {
    int doneAtMs = -1;        // when the game thread was seen finished
    size_t logSizeAtEnd = 0;  // the plug-in's log then: only text written later counts
    std::unique_ptr<PluginLogWait> wait;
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
    if (!after.wait)
        after.wait = std::make_unique<PluginLogWait>(PluginLogPath(options), text, "the run ends now", after.logSizeAtEnd);
    const LogWaitState wait = after.wait->Check();
    if (wait == LogWaitState::Waiting) return false;
    if (wait == LogWaitState::Seen)
        Step("keep-alive: \"%s\" in the plug-in's log %d ms after the last frame", text.c_str(), now - after.doneAtMs);
    return true;
}

// Reads the command line and the scenarios' files, builds the host image and loads the plug-ins that load
// before the frames. Returns KeepGoing, or the exit code of a run that ends here.
int Prepare(int argc, wchar_t** argv, StandinOptions& options, std::vector<MouseCounts>& script) {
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
    ReleaseKeysLeftDown();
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
    return LoadPluginsBeforeFrames(options) ? KeepGoing : ExitNoResults;
}

// True when the main loop ends: --run-ms fixes the length of the run, shifted like the events when they
// slipped (a slow start under load), and never before every event has fired and the focus window is
// gone; without it the run ends once the game thread is done and kept alive enough.
bool RunOver(const StandinOptions& options, AfterLastFrame& after, int now) {
    // A game that has stopped playing cannot show what an unload does: the run ends anyway.
    const bool unloadSettled = PluginUnloadSettled(options.lifetime, FramesRun()) || GameThreadFinished();
    if (options.runMs < 0) return KeptAliveEnough(options, after, now);
    return TimelineDone() && unloadSettled && now >= options.runMs + TimelineSlipMs();
}

// Starts the game thread (and the plug-ins that load during frames), then fires the start-up timeline
// and pumps the window's messages until the run is over; the game thread has stopped on return.
int Play(const StandinOptions& options, const std::vector<MouseCounts>& script) {
    StartTimeline(options);
    if (!StartGameThread(MakeGamePlan(options, script))) return ExitNoResults;
    if (!LoadPluginsDuringFramesIfAsked(options)) {
        StopGameThread();
        return ExitNoResults;
    }
    AfterLastFrame after;
    int adoptedAtMs = -PluginLogPollMs;  // --plugin-dir: when the modules were last looked through
    for (;;) {
        const int now = ElapsedMs();
        // Another loader loads at a moment of its own (often while the game loads a module, an event
        // here): its plug-ins are looked for right after each event and every poll interval.
        if (!options.pluginDir.empty() && now - adoptedAtMs >= PluginLogPollMs) {
            AdoptPluginsIn(options.pluginDir);
            adoptedAtMs = now;
        }
        if (FireDueEvent(options)) {
            adoptedAtMs = -PluginLogPollMs;
            continue;
        }
        CheckFocusWindow();
        NoteGameDone(options, after, now);
        if (RunOver(options, after, now)) break;
        PumpMessages(5);
    }
    StopGameThread();
    EndTimeline();
    return KeepGoing;
}

// Writes the results and tells how the run went.
int Finish(const StandinOptions& options) {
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
    return GameWindowFailed() ? ExitNoWindow : ExitDone;
}

// A plug-in monitor on its way out ends before the process does (PluginMonitorEnd.h); a resident one is
// left running, as a game leaves it.
void AwaitEndingPluginMonitor(const StandinOptions& options) {
    const MonitorEnd end = WaitForEndingMonitor(PluginLogPath(options), MonitorEndLimitMs);
    if (!end.ending) return;
    if (end.ended) {
        Step("exit: the plug-in's monitor (thread %lu) has ended, after %lu ms", end.threadId, end.waitedMs);
    } else {
        Step("exit: the plug-in's monitor (thread %lu) did not end within %lu ms; the process ends anyway", end.threadId,
             MonitorEndLimitMs);
    }
}

int Run(int argc, wchar_t** argv) {
    StandinOptions options;
    std::vector<MouseCounts> script;
    int code = Prepare(argc, argv, options, script);
    if (code == KeepGoing) code = Play(options, script);
    if (code == KeepGoing) code = Finish(options);
    AwaitEndingPluginMonitor(options);
    return code;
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
