/*
 * Watches the host's start-up and logs each milestone once: the InitializeASI call, CLR and d3d9
 * loading, the game window, the engine's DirectInput mouse, changes to GetCursorPos's first bytes,
 * the module lists and a timed object dump. The StartupWatch struct holds the state, and its flags
 * only go from false to true. BeginStartupWatch prepares it, and CheckMilestones then runs on each
 * pass while elapsed time is below WatchMs. After that, the monitor calls TakeOverdueDump and, if
 * it stays resident, FinishStartupWatch.
 */
#include "monitor/StartupWatch.h"
#include "dump/DumpToFile.h"
#include "shell/Log.h"
#include "shell/ProcessState.h"
#include "verify/BuildVerification.h"
#include "verify/HostAddresses.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

constexpr int WindowTextCapacity = 128;
constexpr size_t CursorPosByteCount = 5;

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// EnumWindows callback: TRUE keeps enumerating and FALSE stops, so the first matching window is
// stored through found.
BOOL CALLBACK FindGameWindow(HWND window, LPARAM found) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Skips windows of other processes, hidden windows and owned windows.
    if (owner != GetCurrentProcessId() || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// False when no window matches yet, so CheckMilestones tries again on the next pass.
bool CheckGameWindow() {
    HWND window = nullptr;
    EnumWindows(FindGameWindow, reinterpret_cast<LPARAM>(&window));
    if (window == nullptr) return false;

    wchar_t title[WindowTextCapacity] = {};
    wchar_t className[WindowTextCapacity] = {};
    RECT client = {};
    GetWindowTextW(window, title, WindowTextCapacity);
    GetClassNameW(window, className, WindowTextCapacity);
    GetClientRect(window, &client);
    char head[160];
    // GetClientRect's left and top are 0, so right and bottom are the client width and height.
    snprintf(head, sizeof head, "milestone: game window %08lX client %ldx%ld class ", AddressValue(window),
             client.right, client.bottom);
    LogWide(head, className);
    LogWide("milestone: game window title ", title);
    return true;
}

bool CheckDirectInputMouse() {
    // Written by the game's thread at any moment; one aligned 32-bit read sees old or new, never torn.
    const uintptr_t device = *reinterpret_cast<volatile const uintptr_t*>(EngineGlobal::DirectInputMouse);
    // Zero means the device does not exist yet, and the check repeats on the next pass.
    if (device == 0) return false;
    LogLine("milestone: DirectInput mouse device created (%08lX): engine client initialized",
            static_cast<unsigned long>(device));
    return true;
}

void CheckCursorPosPatch(StartupWatch& watch) {
    BYTE now[CursorPosByteCount];
    // The bytes are copied once so the same snapshot is compared, stored and logged. Each distinct
    // change logs once and becomes the new baseline.
    memcpy(now, watch.CursorPosCode, CursorPosByteCount);
    if (memcmp(now, watch.CursorPosBytes, CursorPosByteCount) == 0) return;
    memcpy(watch.CursorPosBytes, now, CursorPosByteCount);
    LogLine("milestone: User32!GetCursorPos patched (game's EasyHook): %02X %02X %02X %02X %02X", now[0], now[1],
            now[2], now[3], now[4]);
}

void TakeTimedDump(StartupWatch& watch) {
    // Cleared before the BuildVerified test, so the timed dump is tried at most once, even when
    // verification failed.
    watch.DumpPending = false;
    if (BuildVerified) DumpObjectsToFile(0);
}

}  // namespace

void BeginStartupWatch(StartupWatch& watch, const MonitorOptions& options) {
    watch.DumpPending = options.ObjectDump;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC cursorPos = user32 ? GetProcAddress(user32, "GetCursorPos") : nullptr;
    // Without GetCursorPos, CursorPosCode stays null and no pass runs the patch check.
    if (cursorPos == nullptr) return;
    watch.CursorPosCode = reinterpret_cast<const BYTE*>(cursorPos);
    memcpy(watch.CursorPosBytes, watch.CursorPosCode, CursorPosByteCount);
}

void CheckMilestones(StartupWatch& watch, const MonitorOptions& options, uint32_t elapsedMs) {
    // InitializeAsiCalled is set by the exported InitializeASI, which the loader may call before
    // or after the monitor starts.
    if (!watch.InitializeAsiSeen && InitializeAsiCalled.load() != 0) {
        watch.InitializeAsiSeen = true;
        LogLine("milestone: InitializeASI has been called");
    }
    // Either runtime DLL name counts as the CLR.
    if (!watch.ClrSeen && (GetModuleHandleW(L"mscorwks.dll") != nullptr || GetModuleHandleW(L"clr.dll") != nullptr)) {
        watch.ClrSeen = true;
        LogLine("milestone: CLR runtime loaded");
    }
    if (!watch.D3d9Seen && GetModuleHandleW(L"d3d9.dll") != nullptr) {
        watch.D3d9Seen = true;
        LogLine("milestone: d3d9.dll loaded");
    }
    if (!watch.WindowFound) watch.WindowFound = CheckGameWindow();
    // Read only after verification, because it dereferences an engine address.
    if (!watch.DirectInputSeen && BuildVerified) watch.DirectInputSeen = CheckDirectInputMouse();
    if (watch.CursorPosCode != nullptr) CheckCursorPosPatch(watch);
    // With the defaults, this fires at the first pass at or after 30000 ms, well inside the 120000
    // ms watch.
    if (!watch.ModuleListsWritten && elapsedMs >= options.ModuleListMs) {
        watch.ModuleListsWritten = true;
        LogNamedModules("modules");
        LogModuleSnapshot("modules");
    }
    if (watch.DumpPending && elapsedMs >= options.ObjectDumpMs) TakeTimedDump(watch);
}

void TakeOverdueDump(StartupWatch& watch, const MonitorOptions& options) {
    // For example, with WatchMs 120000 and ObjectDumpMs 119990, a last watch pass at 119950 ms and
    // the next at 120050 ms means the dump is taken here. With an ObjectDumpMs of 150000, no dump
    // is taken.
    if (watch.DumpPending && options.ObjectDumpMs < options.WatchMs) TakeTimedDump(watch);
}

void FinishStartupWatch(StartupWatch& watch) {
    // Called on every pass after the watch, so the flag keeps the summary to one line.
    if (watch.WatchLineWritten) return;
    watch.WatchLineWritten = true;
    // The timed lists never ran when ModuleListMs is not below WatchMs, so the snapshot is logged
    // here instead.
    if (!watch.ModuleListsWritten) LogModuleSnapshot("modules");
    LogLine("monitor: start-up watch done (window %s, d3d9 %s, CLR %s, DI mouse %s, InitializeASI %s)",
            YesNo(watch.WindowFound), YesNo(watch.D3d9Seen), YesNo(watch.ClrSeen), YesNo(watch.DirectInputSeen),
            YesNo(watch.InitializeAsiSeen));
}
