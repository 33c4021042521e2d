#include "PluginLoading.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "AsiLoader.h"
#include "GameClock.h"
#include "GameLoop.h"
#include "KeyInput.h"
#include "LatePreHooks.h"
#include "PluginFiles.h"
#include "PluginLoadPlace.h"
#include "StandinLog.h"
#include "ToneRecorder.h"
#include "scenarios/LifetimeScenario.h"

namespace {

// What the stand-in does with every plug-in in the process, whoever loaded it: the game clock, the late
// pre-hooks, the tone recorder and the key guard take over its imports.
void WatchPlugin(HMODULE module) {
    AttachGameClock(module);
    ArmLatePreHooks(module);
    RecordTones(module);
    GuardKeyState(module);
}

// A plug-in the stand-in loaded itself: watched, and freed by the lifetime scenario's unload.
void OwnPluginLoaded(const std::wstring& path, HMODULE module) {
    RememberLoadedPlugin(path, module);
    WatchPlugin(module);
}

bool LoadPlugins(const StandinOptions& options) {
    if (!options.pluginDir.empty()) {
        Step("asi: another loader loads the plug-ins from %s", Utf8(options.pluginDir).c_str());
        AdoptPluginsIn(options.pluginDir);
        return true;
    }
    std::vector<std::wstring> files = options.asiFiles;
    if (files.empty()) {
        const std::wstring folder = GameFolder(options);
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
        LoadAsi(file, options.initializeAsiCalls, OwnPluginLoaded);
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

}  // namespace

void AdoptPluginsIn(const std::wstring& folder) {
    for (const FoundPlugin& plugin : NewPluginsIn(folder)) WatchPlugin(plugin.module);
}

bool LoadPluginsBeforeFrames(const StandinOptions& options) {
    if (!PreparePluginLoad(options.lifetime, [&options] { return LoadPlugins(options); })) return false;
    return PluginsLoadDuringFrames(options.lifetime) || LoadPluginsAtPlace();
}

bool LoadPluginsDuringFramesIfAsked(const StandinOptions& options) {
    return !PluginsLoadDuringFrames(options.lifetime) || LoadPluginsDuringFrames(options);
}
