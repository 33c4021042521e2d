// When the plug-ins come and go: loaded while the game thread already runs frames at full rate (their
// hooks then go in during frames), and unloaded by the loader once a plug-in's log shows a line, with the
// game playing on afterwards. A scenario of its own (scenarios/Scenario.h): its rows are here; Main.cpp
// does the loading and asks PluginUnloadSettled between its other work.
#pragma once
#include <string>
#include <vector>

struct Scenario;

// Where the loader loads the plug-ins (--asi-load-from); PluginLoadPlace.h does it.
enum class AsiLoadFrom {
    Main,          // the main thread, before the game thread starts (or after N frames)
    ProxyDllMain,  // inside a proxy DLL's DllMain, under the loader lock, on the main thread
    GameThread,    // on the game thread, inside its per-frame call of a kernel32 import the loader hooked
};

struct PluginLifetimeOptions {
    AsiLoadFrom loadFrom = AsiLoadFrom::Main;
    int loadAfterFrames = -1;     // --load-asi-after-frames N: the plug-ins load after N frames ran; -1 = before
    std::string unloadWhenLog;    // --unload-asi-when TEXT: FreeLibrary once the plug-in's log holds TEXT
    int framesAfterUnload = 120;  // --frames-after-unload N: frames the game plays after the unload at least
};

extern const Scenario LifetimeScenario;

// The plug-ins the stand-in loaded, in load order (LoadAsi records them).
void RememberLoadedPlugin(const std::wstring& path, void* module);

// Main thread, between its other work: when the log next to a loaded plug-in holds the text, frees every
// loaded plug-in once, says whether each is still mapped, and raises one exception that the stand-in's
// own handler takes, as any game does now and then. Returns true once nothing is pending: no unload was
// asked for, or it happened and the game has run the frames asked for since.
bool PluginUnloadSettled(const PluginLifetimeOptions& options, long long framesRun);
