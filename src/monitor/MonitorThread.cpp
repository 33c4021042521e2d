#include "monitor/MonitorThread.h"
#include "config/CameraSettings.h"
#include "config/IniReaders.h"
#include "fix/AimNames.h"
#include "fix/FixState.h"
#include "fix/PatchInstaller.h"
#include "monitor/Diagnostics.h"
#include "monitor/Hotkeys.h"
#include "monitor/MonitorOptions.h"
#include "monitor/StartupWatch.h"
#include "shell/Log.h"
#include "shell/PluginFiles.h"
#include "shell/ProcessState.h"
#include "trace/Trace.h"
#include "verify/BuildVerification.h"

#include <cwchar>

namespace {

constexpr DWORD ResidentPassMs = 20;
constexpr DWORD WatchPassMs = 100;
constexpr DWORD DiagnosticsPeriodMs = 5000;
constexpr size_t AimNamesCapacity = 256;

void StartTrace() {
    wchar_t path[PathCapacity];
    const bool started = JoinFileName(path, DataFolder, TraceFileName) && TraceOpen(path);
    LogLine("dev: trace %s", started ? "started (orvane-trace.csv)" : "could not start");
}

bool StartFix(const MonitorOptions& options, const CameraSettings& settings) {
    if (!options.FixEnabled) {
        LogLine("fix: off ([Fix] Enabled=0)");
        return false;
    }
    if (!BuildVerified) return false;  // the verification lines already said the fix stays off

    PublishSettings(settings);
    char status[InstallStatusCapacity] = {};
    const bool installed = InstallFix(status, sizeof status);
    LogLine("fix: %s: %s", installed ? "installed" : "NOT installed", status);
    LogRefusedPatches();  // a slot or call that another mod took after the check: say whose it is
    if (installed && options.Hotkeys) {
        LogLine("fix: hotkeys ToggleFix 0x%02X, ReloadIni 0x%02X, GlobalDown 0x%02X, GlobalUp 0x%02X",
                static_cast<unsigned>(options.Keys.ToggleFix.Code), static_cast<unsigned>(options.Keys.ReloadIni.Code),
                static_cast<unsigned>(options.Keys.GlobalDown.Code), static_cast<unsigned>(options.Keys.GlobalUp.Code));
    }
    return installed;
}

// Once: a trace whose file refused a write stays stopped, and the log says why.
void ReportTraceStop(bool& reported) {
    const uint32_t error = TraceWriteError.load(std::memory_order_relaxed);
    if (error == 0 || reported) return;
    reported = true;
    LogLine("dev: trace stopped: write failed (error %lu)", static_cast<unsigned long>(error));
}

void ReportAimNames() {
    char found[AimNamesCapacity] = {};
    if (FindAimNames(found, sizeof found)) LogLine("fix: aim names found: %s", found);
}

// The monitor's whole life up to "monitor: done"; returns only when nothing keeps it resident.
void RunMonitor() {
    if (!ReadLogEnable()) {
        LogLine("log: disabled by [Log] Enable=0");
        LogEnabled.store(false);
    }
    MonitorOptions options = ReadMonitorOptions();
    LogLine("monitor: started (Fix Enabled=%d Hotkeys=%d Diagnostics=%d; InitializeASI called: %s)",
            options.FixEnabled, options.Hotkeys, options.Diagnostics, InitializeAsiCalled.load() ? "yes" : "not yet");
    ReportIniAccess();

    RunBuildVerification();
    if (options.Trace && BuildVerified) StartTrace();

    CameraSettings settings;
    LoadCameraSettings(settings);
    const bool fixInstalled = StartFix(options, settings);
    const bool keepAlive = fixInstalled || TraceIsActive() || options.Keys.ObjectDumpKey.Code != 0 ||
                           options.Keys.MarkerKey.Code != 0;

    DiagSnapshot diagnostics;
    ResetDiagSnapshot(diagnostics);
    DWORD lastDiagnostics = GetTickCount();

    StartupWatch watch;
    BeginStartupWatch(watch, options);
    bool traceStopReported = false;
    const DWORD start = GetTickCount();

    for (;;) {
        // Unsigned differences keep the watch and the period right across a wrap of the tick count.
        const uint32_t elapsed = GetTickCount() - start;
        if (elapsed < options.WatchMs) {
            CheckMilestones(watch, options, elapsed);
        } else {
            TakeOverdueDump(watch, options);
            if (!keepAlive) break;
            FinishStartupWatch(watch);
        }
        PollHotkeys(options.Keys, GameProcessInForeground(), fixInstalled, settings);
        TraceFlush();
        ReportTraceStop(traceStopReported);
        if (fixInstalled) ReportAimNames();
        if (options.Diagnostics && fixInstalled && GetTickCount() - lastDiagnostics >= DiagnosticsPeriodMs) {
            lastDiagnostics = GetTickCount();
            DiagnosticsStep(diagnostics);
        }
        Sleep(keepAlive ? ResidentPassMs : WatchPassMs);
    }

    LogLine("monitor: done");
}

}  // namespace

DWORD WINAPI MonitorThread(LPVOID) {
    // Nothing the monitor runs throws: its allocations report failure by value. Hooks in place keep the
    // module pinned whatever happens here.
    RunMonitor();
    FreeLibraryAndExitThread(PluginModule, 0);
}
