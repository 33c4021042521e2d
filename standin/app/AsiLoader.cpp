/*
 * Loads plug-ins as an ASI loader would, and also picks up plug-ins another loader has already
 * mapped from a given folder. LoadAsi keeps the plug-in's folder current through LoadLibraryW, the
 * loaded callback and every InitializeASI call, and the previous folder returns on each exit.
 * NewPluginsIn records each module it returns in Found, so repeated calls report each plug-in
 * once.
 */
#include "AsiLoader.h"

#include <psapi.h>

#include <algorithm>

#include "PluginFiles.h"
#include "StandinLog.h"

namespace {

using InitializeAsiFunction = void (*)();
std::vector<HMODULE> Found;  // main thread: plug-ins another loader loaded, already returned

}  // namespace

std::vector<FoundPlugin> NewPluginsIn(const std::wstring& folder) {
    std::vector<FoundPlugin> plugins;
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) return plugins;
    // With more than 512 modules loaded, bytes reports the size needed, so the count is clamped to
    // the array and the rest go unseen in this call.
    const size_t count = std::min<size_t>(bytes / sizeof(HMODULE), sizeof modules / sizeof(HMODULE));
    for (size_t i = 0; i < count; ++i) {
        if (std::find(Found.begin(), Found.end(), modules[i]) != Found.end()) continue;
        wchar_t path[MAX_PATH * 2] = {};
        const DWORD length = GetModuleFileNameW(modules[i], path, MAX_PATH * 2);
        // Fewer than 4 characters cannot end in .asi, and a length equal to the buffer size means
        // the path was cut short; the extension test ignores case.
        if (length < 4 || length >= MAX_PATH * 2 || _wcsicmp(path + length - 4, L".asi") != 0) continue;
        if (!SamePath(FolderOf(path), folder)) continue;
        Found.push_back(modules[i]);
        Step("asi: %s at %08lX was loaded by another loader; watched from now on", Utf8(path).c_str(),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(modules[i])));
        plugins.push_back(FoundPlugin{path, modules[i]});
    }
    return plugins;
}

namespace {

// A loader works in the plug-in's folder while it loads it and calls its InitializeASI, and puts the
// game's current folder back afterwards.
class PluginFolderAsCurrent {
public:
    explicit PluginFolderAsCurrent(const std::wstring& asiPath) {
        const DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, previous_);
        // The old folder is restored only when it fit the buffer; a failed switch is reported
        // through Fail.
        saved_ = length > 0 && length < MAX_PATH * 2;
        if (!SetCurrentDirectoryW(FolderOf(asiPath).c_str()))
            Fail("cannot make %s the current folder (%lu)", Utf8(FolderOf(asiPath)).c_str(), GetLastError());
    }
    ~PluginFolderAsCurrent() {
        if (saved_) SetCurrentDirectoryW(previous_);
    }
    // Copies are deleted so the saved folder is put back exactly once.
    PluginFolderAsCurrent(const PluginFolderAsCurrent&) = delete;
    PluginFolderAsCurrent& operator=(const PluginFolderAsCurrent&) = delete;

private:
    wchar_t previous_[MAX_PATH * 2] = {};
    bool saved_ = false;
};

}  // namespace

HMODULE LoadAsi(const std::wstring& asiPath, int initializeCalls, PluginLoaded loaded) {
    PluginFolderAsCurrent folder(asiPath);
    HMODULE module = LoadLibraryW(asiPath.c_str());
    if (module == nullptr) {
        Fail("LoadLibraryW failed for %s (%lu)", Utf8(asiPath).c_str(), GetLastError());
        return nullptr;
    }
    Step("asi: loaded %s at %08lX", Utf8(asiPath).c_str(),
         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module)));
    // The callback runs before InitializeASI so the caller can watch the module from its first
    // call; with initializeCalls of 0 or less InitializeASI never runs.
    loaded(asiPath, module);
    auto initialize = reinterpret_cast<InitializeAsiFunction>(GetProcAddress(module, "InitializeASI"));
    if (initialize == nullptr) {
        Step("asi: no InitializeASI export");
        return module;
    }
    for (int call = 1; call <= initializeCalls; ++call) {
        initialize();
        Step("asi: InitializeASI call %d returned", call);
    }
    return module;
}
