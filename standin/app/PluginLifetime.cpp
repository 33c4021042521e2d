/*
 * Tracks the plug-ins that were loaded and unloads them once a log line appears.
 * RememberLoadedPlugin fills Loaded. PluginUnloadSettled polls each plug-in's log at a throttled
 * rate, and on the first match UnloadAll frees every module. It then raises the program's own
 * exception code through a handler added last, to check that the process still handles it. After
 * that, Unloaded and FramesAtUnload keep the call returning false until enough frames have run.
 */
#include "PluginLifetime.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "PluginLogWait.h"
#include "StandinLog.h"

namespace {

constexpr const wchar_t* PluginLogName = L"orvane-raw-mouse-fix.log";
// Only OwnHandler acts on this code; every other exception passes on to the next handler.
constexpr DWORD StandinExceptionCode = 0xE0535401;  // raised and handled by the stand-in itself

struct LoadedPlugin {
    std::wstring path;
    HMODULE module;
};
std::vector<LoadedPlugin> Loaded;
bool Unloaded = false;
long long FramesAtUnload = 0;
int NextPollMs = 0;
volatile LONG OwnExceptionsHandled = 0;

std::wstring LogNextTo(const std::wstring& asiPath) {
    const size_t slash = asiPath.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring(L".") : asiPath.substr(0, slash)) + L"\\" + PluginLogName;
}

// Added last: every handler a plug-in registered runs before it, as in a game whose own handler sits
// behind the plug-ins'.
LONG CALLBACK OwnHandler(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != StandinExceptionCode) return EXCEPTION_CONTINUE_SEARCH;
    InterlockedIncrement(&OwnExceptionsHandled);
    // Execution resumes after RaiseException, and the count shows whether the handler was reached
    // after the modules were freed.
    return EXCEPTION_CONTINUE_EXECUTION;
}

void UnloadAll() {
    for (const LoadedPlugin& plugin : Loaded) {
        FreeLibrary(plugin.module);
        // A non-null handle means the module is still mapped after FreeLibrary, for example
        // because another reference keeps it loaded.
        const bool mapped = GetModuleHandleW(plugin.path.c_str()) != nullptr;
        Step("unload: %s freed by the loader; still mapped: %s", Utf8(plugin.path).c_str(), mapped ? "yes" : "no");
    }
    // A first argument of 0 puts the handler at the end of the vectored chain.
    PVOID handler = AddVectoredExceptionHandler(0, OwnHandler);
    RaiseException(StandinExceptionCode, 0, 0, nullptr);
    if (handler != nullptr) RemoveVectoredExceptionHandler(handler);
    Step("unload: the stand-in's own exception after the unload was handled %ld time(s)", OwnExceptionsHandled);
}

}  // namespace

void RememberLoadedPlugin(const std::wstring& path, void* module) {
    Loaded.push_back(LoadedPlugin{path, static_cast<HMODULE>(module)});
}

bool PluginUnloadSettled(const PluginLifetimeOptions& options, long long framesRun) {
    if (options.unloadWhenLog.empty()) return true;
    // With the unload at frame 300 and framesAfterUnload 120, this becomes true from framesRun
    // 420.
    if (Unloaded) return framesRun - FramesAtUnload >= options.framesAfterUnload;
    const int now = ElapsedMs();
    if (now < NextPollMs) return false;
    // Logs are read at most once every PluginLogPollMs.
    NextPollMs = now + PluginLogPollMs;
    for (const LoadedPlugin& plugin : Loaded) {
        if (!PluginLogHolds(LogNextTo(plugin.path), options.unloadWhenLog)) continue;
        // One matching log unloads all plug-ins; returning false here means the frames afterwards
        // are counted from this frame.
        UnloadAll();
        Unloaded = true;
        FramesAtUnload = framesRun;
        return false;
    }
    return false;
}
