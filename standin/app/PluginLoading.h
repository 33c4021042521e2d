// Which plug-ins the run loads, from where and when (before the frames, or while they run), and what the
// stand-in does with each plug-in in the process, whoever loaded it: the game clock, the late pre-hooks,
// the tone recorder and the key guard take over its imports; the lifetime scenario remembers the ones
// the stand-in loaded itself. The loading itself: AsiLoader.h; the place and thread: PluginLoadPlace.h.
#pragma once
#include <string>

#include "Options.h"

// Main thread, before the game thread starts: prepares the place of loading and loads the plug-ins now
// unless they load during frames. False: the run cannot go on (exit 4).
bool LoadPluginsBeforeFrames(const StandinOptions& options);
// Main thread, right after the game thread has started: loads the plug-ins that load during frames.
bool LoadPluginsDuringFramesIfAsked(const StandinOptions& options);
// --plugin-dir: watches the plug-ins another loader has loaded from folder since the last look.
void AdoptPluginsIn(const std::wstring& folder);
