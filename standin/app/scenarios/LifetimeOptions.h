// When the plug-ins come and go: loaded while the game thread already runs frames at full rate (their
// hooks then go in during frames), and unloaded by the loader once a plug-in's log shows a line, with the
// game playing on afterwards. A scenario of its own (LifetimeScenario.cpp): its options are here; the
// start-up does the loading (PluginLoading.h) and asks PluginUnloadSettled between its other work.
#pragma once
#include <string>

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
