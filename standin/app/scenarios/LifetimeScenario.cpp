#include "LifetimeScenario.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "OptionValues.h"
#include "Options.h"
#include "PluginFiles.h"
#include "PluginLogWait.h"
#include "StandinLog.h"
#include "Scenario.h"

namespace {

// Only this code is counted by OwnHandler; any other exception goes on to the remaining handlers.
constexpr DWORD StandinExceptionCode = 0xE0535401;  // raised and handled by the stand-in itself

struct LoadedPlugin {
    std::wstring path;
    HMODULE module;
};
std::vector<LoadedPlugin> Loaded;
bool Unloaded = false;
long long FramesAtUnload = 0;
std::vector<std::unique_ptr<PluginLogWait>> UnloadWaits;  // one per loaded plug-in, once asked
bool GaveUp = false;  // the text never came: nothing is unloaded
volatile LONG OwnExceptionsHandled = 0;

// Added last: every handler a plug-in registered runs before it, as in a game whose own handler sits
// behind the plug-ins'.
LONG CALLBACK OwnHandler(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != StandinExceptionCode) return EXCEPTION_CONTINUE_SEARCH;
    InterlockedIncrement(&OwnExceptionsHandled);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void UnloadAll() {
    for (const LoadedPlugin& plugin : Loaded) {
        FreeLibrary(plugin.module);
        // Looked up by full path after FreeLibrary: this is non-null while some other reference
        // still keeps the DLL mapped.
        const bool mapped = GetModuleHandleW(plugin.path.c_str()) != nullptr;
        Step("unload: %s freed by the loader; still mapped: %s", Utf8(plugin.path).c_str(), mapped ? "yes" : "no");
    }
    // The first argument 0 puts the handler at the end of the chain.
    PVOID handler = AddVectoredExceptionHandler(0, OwnHandler);
    RaiseException(StandinExceptionCode, 0, 0, nullptr);
    if (handler != nullptr) RemoveVectoredExceptionHandler(handler);
    // The count stays 0 if an earlier handler in the chain resumed execution first.
    Step("unload: the stand-in's own exception after the unload was handled %ld time(s)", OwnExceptionsHandled);
}

// The positions must match the AsiLoadFrom enumerators, since the index is cast straight to the
// enum.
const char* const AsiLoadPlaces[] = {"main", "proxy-dllmain", "game-thread"};  // AsiLoadFrom, in order

const std::vector<OptionRow> Rows = {
    {LifetimeSection, "--load-asi-after-frames", "N",
     "start the game thread first and load the plug-ins after N frames,\n"
     "so their hooks go in while frames run (use --frame-sleep-ms 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.lifetime.loadAfterFrames); }},
    {LifetimeSection, "--asi-load-from", "main|proxy-dllmain|game-thread",
     "who loads the plug-ins: the main thread (default); a proxy DLL's DllMain,\n"
     "under the loader lock; or the game thread, inside its per-frame GetTickCount\n"
     "call (frame 0, or the frame of --load-asi-after-frames)",
     [](auto& o, auto& v) {
         const int place = IndexOfName(v, AsiLoadPlaces);
         if (place < 0) return false;
         o.lifetime.loadFrom = static_cast<AsiLoadFrom>(place);
         return true;
     }},
    {LifetimeSection, "--unload-asi-when", "TEXT",
     "FreeLibrary every plug-in once its log holds TEXT, report whether it\n"
     "stays mapped, then raise one exception the stand-in handles itself",
     [](auto& o, auto& v) { return ParseLogText(v, o.lifetime.unloadWhenLog); }},
    {LifetimeSection, "--frames-after-unload", "N", "the run ends no sooner than N frames after that unload (default 120)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.lifetime.framesAfterUnload); }},
};

}  // namespace

const Scenario LifetimeScenario = {
    .name = "lifetime",
    .options = &Rows,
};

void RememberLoadedPlugin(const std::wstring& path, void* module) {
    Loaded.push_back(LoadedPlugin{path, static_cast<HMODULE>(module)});
}

bool PluginUnloadSettled(const PluginLifetimeOptions& options, long long framesRun) {
    if (options.unloadWhenLog.empty() || GaveUp) return true;
    // With framesAfterUnload 120 and the unload at frame 300, this turns true at frame 420.
    if (Unloaded) return framesRun - FramesAtUnload >= options.framesAfterUnload;
    if (UnloadWaits.empty()) {
        for (const LoadedPlugin& plugin : Loaded)
            UnloadWaits.push_back(std::make_unique<PluginLogWait>(LogNextTo(plugin.path), options.unloadWhenLog,
                                                                  "nothing is unloaded"));
    }
    bool waiting = false;
    for (const std::unique_ptr<PluginLogWait>& wait : UnloadWaits) {
        const LogWaitState state = wait->Check();
        // The first log that shows the text unloads every plug-in, not just its own. False is
        // returned because the frames after the unload are still to run.
        if (state == LogWaitState::Seen) {
            UnloadAll();
            Unloaded = true;
            FramesAtUnload = framesRun;
            return false;
        }
        waiting = waiting || state == LogWaitState::Waiting;
    }
    // Gives up only when waits exist and none is still waiting. With no plug-in remembered there
    // are no waits, so each call returns false.
    GaveUp = !UnloadWaits.empty() && !waiting;
    return GaveUp;
}
