// Loads plug-ins the way an ASI loader does: LoadLibraryW, then the optional InitializeASI export, with the
// plug-in's folder current meanwhile. It only loads and hands the modules back; who watches a plug-in is
// the caller's business (PluginLoading.h).
#pragma once
#include <string>
#include <vector>

#include <windows.h>

// Called with each plug-in right after it is mapped, before its InitializeASI runs.
using PluginLoaded = void (*)(const std::wstring& path, HMODULE module);

// Loads one plug-in, tells loaded about it, then calls its InitializeASI initializeCalls times (when it
// exports one). Returns the module, or nullptr when LoadLibraryW failed.
HMODULE LoadAsi(const std::wstring& asiPath, int initializeCalls, PluginLoaded loaded);

struct FoundPlugin {
    std::wstring path;
    HMODULE module;
};
// Every plug-in (*.asi) in folder that another loader has loaded into this process and that no earlier
// call returned.
std::vector<FoundPlugin> NewPluginsIn(const std::wstring& folder);
