// The plug-in lifetime scenario's work on the main thread (its options: LifetimeOptions.h).
#pragma once
#include <string>

#include "LifetimeOptions.h"

// A plug-in the stand-in loaded itself, in load order: the ones an unload frees.
void RememberLoadedPlugin(const std::wstring& path, void* module);

// Main thread, between its other work: when the log next to a loaded plug-in holds the text, frees every
// loaded plug-in once, says whether each is still mapped, and raises one exception that the stand-in's
// own handler takes, as any game does now and then. Returns true once nothing is pending: no unload was
// asked for, it happened and the game has run the frames asked for since, or the text never came (the
// wait's limit, reported).
bool PluginUnloadSettled(const PluginLifetimeOptions& options, long long framesRun);
