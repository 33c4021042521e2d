#include "shell/Startup.h"
#include "shell/Log.h"
#include "monitor/MonitorThread.h"
#include "shell/PluginFiles.h"
#include "shell/ProcessState.h"
#include "shell/SingleCopy.h"
#include "trace/Trace.h"

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD LocalAppDataLimit = 228;  // leaves room for "\OrvaneRawMouseFix\orvane-raw-mouse-fix.log"

void WriteBanner() {
    SYSTEMTIME date;
    GetLocalTime(&date);
    char banner[160];
    int n = snprintf(banner, sizeof banner, "\r\n=== OrvaneRawMouseFix %s (raw mouse camera) %04u-%02u-%02u pid %lu ===\r\n",
                     PluginVersion, date.wYear, date.wMonth, date.wDay, GetCurrentProcessId());
    if (n < 0) return;
    if (n >= static_cast<int>(sizeof banner)) n = sizeof banner - 1;
    EnterCriticalSection(&LogLock);
    if (LogFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(LogFile, banner, static_cast<DWORD>(n), &written, nullptr);
    }
    LeaveCriticalSection(&LogLock);
}

// The first line after the banner of a fallback log: a player who finds this file learns where the
// plug-in really is and why its log is not there.
void ReportFallbackLog(DWORD error) {
    char folder[Utf8Capacity];
    WideToUtf8(DataFolder, folder, sizeof folder);
    LogLine("log: this is the fallback log: the plug-in's folder could not take orvane-raw-mouse-fix.log (error %lu); "
            "the plug-in and its INI are in %s",
            error, folder);
}

// A copy that is not the first in this process says so in one line and stays off: no monitor, so no
// settings, no look at the game and no patch.
void ReportSecondCopy(HMODULE first, const wchar_t* pluginPath) {
    wchar_t firstPath[PathCapacity] = {};
    if (GetModuleFileNameW(first, firstPath, PathCapacity) == 0) wcscpy(firstPath, L"(path unknown)");
    char firstText[Utf8Capacity];
    char ownText[Utf8Capacity];
    WideToUtf8(firstPath, firstText, sizeof firstText);
    WideToUtf8(pluginPath, ownText, sizeof ownText);
    LogLine("attach: another copy of the plug-in already works in this game: %s; this copy (%s) stays off and "
            "touches nothing; keep only one of the two",
            firstText, ownText);
}

// Runs in the working copy, called by a later copy that stays off: this log names that copy too, so a
// player who reads only the working copy's log still learns of the second file.
void NoteLaterCopy(const wchar_t* laterCopyPath) {
    char text[Utf8Capacity];
    WideToUtf8(laterCopyPath, text, sizeof text);
    LogLine("attach: another copy of the plug-in was loaded later and stays off: %s; keep only one of the two", text);
}

void OpenFallbackLog() {
    wchar_t folder[PathCapacity] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, PathCapacity);
    if (length == 0 || length >= LocalAppDataLimit) return;
    wcscat(folder, L"\\OrvaneRawMouseFix");
    CreateDirectoryW(folder, nullptr);  // an existing folder is fine
    LogFile = OpenLogFile(folder);
}

}  // namespace

void OnProcessAttach(HMODULE module) {
    PluginModule = module;
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    CounterFrequency = value.QuadPart;
    QueryPerformanceCounter(&value);
    StartCounter = value.QuadPart;
    InitializeCriticalSection(&LogLock);

    wchar_t pluginPath[PathCapacity] = {};
    const DWORD length = GetModuleFileNameW(module, pluginPath, PathCapacity);
    if (length == 0 || length >= PathCapacity) return;  // no folder to work in: stay inert

    wcscpy(DataFolder, pluginPath);
    if (wchar_t* cut = wcsrchr(DataFolder, L'\\')) *cut = L'\0';
    JoinFileName(IniPath, DataFolder, IniFileName);

    LogFile = OpenLogFile(DataFolder);
    const bool fallback = LogFile == INVALID_HANDLE_VALUE;
    const DWORD ownFolderError = fallback ? GetLastError() : ERROR_SUCCESS;
    if (fallback) OpenFallbackLog();

    wchar_t processPath[PathCapacity] = {};
    GetModuleFileNameW(nullptr, processPath, PathCapacity);

    WriteBanner();
    if (fallback) ReportFallbackLog(ownFolderError);
    LogWide("attach: plugin ", pluginPath);
    LogWide("attach: process ", processPath);
    LogNamedModules("attach");
    const CopyClaim claim = ClaimProcessForCopy(module, &NoteLaterCopy);
    if (claim.error != 0) {
        // Without the claim the copies cannot see each other: this one works as it always did.
        LogLine("attach: cannot check for another copy of the plug-in (error %lu); this copy goes on", claim.error);
    }
    if (claim.foreign != 0) {
        LogLine("attach: cannot check for another copy of the plug-in (the claim holds a foreign value 0x%08lX); "
                "this copy goes on",
                claim.foreign);
    }
    if (claim.first != nullptr) {
        ReportSecondCopy(claim.first, pluginPath);
        NoticeWorkingCopy(claim, pluginPath);
        return;
    }
    StartMonitor();
}

void OnProcessDetach(bool processExit) {
    // Neither waits for a lock nor converts a number through the C runtime: a lock left held by a thread the
    // exit stopped cannot hang the game's exit.
    TraceFinalFlush();
    LogLineAtExit(processExit ? "detach: process exit" : "detach: FreeLibrary");
    if (!processExit) ReleaseProcessClaim(PluginModule);
    // The monitor, the only other writer, has ended (unload) or been stopped by the system (exit).
    if (LogFile != INVALID_HANDLE_VALUE) CloseHandle(LogFile);
    LogFile = INVALID_HANDLE_VALUE;
}

void StartMonitor() {
    if (MonitorStarted.exchange(1) != 0) return;

    // Pinning raises our reference count so the DLL stays mapped while the monitor (and any patch that
    // points into us) lives; the monitor drops it with FreeLibraryAndExitThread.
    HMODULE pinned = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&StartMonitor),
                            &pinned)) {
        LogLine("monitor: could not pin the module (%lu); no monitor", GetLastError());
        return;
    }
    // Under the loader lock: the thread is created but never waited for; it blocks on the lock until
    // DllMain returns.
    HANDLE thread = CreateThread(nullptr, 0, MonitorThread, nullptr, 0, nullptr);
    if (thread == nullptr) {
        LogLine("monitor: CreateThread failed (%lu)", GetLastError());
        FreeLibrary(pinned);
        return;
    }
    CloseHandle(thread);
}
