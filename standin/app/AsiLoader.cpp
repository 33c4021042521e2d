#include "AsiLoader.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>

#include "GameClock.h"
#include "LatePreHooks.h"
#include "PluginLifetime.h"
#include "KeyInput.h"
#include "ToneRecorder.h"
#include "StandinLog.h"

namespace {
constexpr const wchar_t* PluginIniName = L"orvane-raw-mouse-fix.ini";
using InitializeAsiFunction = void (*)();

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}
}  // namespace

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return L".";
    return FolderOf(path);
}

namespace {

// The entries of folder matching pattern, files or folders, full paths sorted by name.
std::vector<std::wstring> FolderEntries(const std::wstring& folder, const wchar_t* pattern, bool folders) {
    std::vector<std::wstring> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::wstring name = found.cFileName;
        if (isFolder != folders || name == L"." || name == L"..") continue;
        entries.push_back(folder + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end());
    return entries;
}

void Append(std::vector<std::wstring>& to, const std::vector<std::wstring>& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

std::vector<std::wstring> FindAsiFiles(const std::wstring& folder) { return FolderEntries(folder, L"*.asi", false); }

std::vector<std::wstring> FindGameAsiFiles(const std::wstring& gameFolder) {
    std::vector<std::wstring> files = FindAsiFiles(gameFolder);
    const std::wstring scripts = gameFolder + L"\\scripts";
    for (const std::wstring& subfolder : FolderEntries(scripts, L"*", true)) Append(files, FindAsiFiles(subfolder));
    Append(files, FindAsiFiles(scripts));
    Append(files, FindAsiFiles(gameFolder + L"\\plugins"));
    return files;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    wchar_t fullA[MAX_PATH * 2] = {}, fullB[MAX_PATH * 2] = {};
    if (!GetFullPathNameW(a.c_str(), MAX_PATH * 2, fullA, nullptr) || !GetFullPathNameW(b.c_str(), MAX_PATH * 2, fullB, nullptr))
        return _wcsicmp(a.c_str(), b.c_str()) == 0;
    return _wcsicmp(fullA, fullB) == 0;
}

bool PlaceIniNextTo(const std::wstring& iniFile, const std::wstring& asiPath) {
    std::wstring target = FolderOf(asiPath) + L"\\" + PluginIniName;
    if (!CopyFileW(iniFile.c_str(), target.c_str(), FALSE)) {
        Fail("cannot copy %s to %s (%lu)", Utf8(iniFile).c_str(), Utf8(target).c_str(), GetLastError());
        return false;
    }
    Step("ini: copied to %s", Utf8(target).c_str());
    return true;
}

namespace {

// What the stand-in does with every plug-in in the process, whoever loaded it: the game clock, the late
// pre-hooks, the tone recorder and the key guard take over their imports.
void WatchPlugin(HMODULE module) {
    AttachGameClock(module);
    ArmLatePreHooks(module);
    RecordTones(module);
    GuardKeyState(module);
}

std::vector<HMODULE> Adopted;  // main thread: plug-ins another loader loaded, already watched

}  // namespace

void AdoptPluginsIn(const std::wstring& folder) {
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) return;
    const size_t count = std::min<size_t>(bytes / sizeof(HMODULE), sizeof modules / sizeof(HMODULE));
    for (size_t i = 0; i < count; ++i) {
        if (std::find(Adopted.begin(), Adopted.end(), modules[i]) != Adopted.end()) continue;
        wchar_t path[MAX_PATH * 2] = {};
        const DWORD length = GetModuleFileNameW(modules[i], path, MAX_PATH * 2);
        if (length < 4 || length >= MAX_PATH * 2 || _wcsicmp(path + length - 4, L".asi") != 0) continue;
        if (!SamePath(FolderOf(path), folder)) continue;
        Adopted.push_back(modules[i]);
        Step("asi: %s at %08lX was loaded by another loader; watched from now on", Utf8(path).c_str(),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(modules[i])));
        WatchPlugin(modules[i]);
    }
}

// A loader works in the plug-in's folder while it loads it and calls its InitializeASI, and puts the
// game's current folder back afterwards.
class PluginFolderAsCurrent {
public:
    explicit PluginFolderAsCurrent(const std::wstring& asiPath) {
        const DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, previous_);
        saved_ = length > 0 && length < MAX_PATH * 2;
        if (!SetCurrentDirectoryW(FolderOf(asiPath).c_str()))
            Fail("cannot make %s the current folder (%lu)", Utf8(FolderOf(asiPath)).c_str(), GetLastError());
    }
    ~PluginFolderAsCurrent() {
        if (saved_) SetCurrentDirectoryW(previous_);
    }
    PluginFolderAsCurrent(const PluginFolderAsCurrent&) = delete;
    PluginFolderAsCurrent& operator=(const PluginFolderAsCurrent&) = delete;

private:
    wchar_t previous_[MAX_PATH * 2] = {};
    bool saved_ = false;
};

bool LoadAsi(const std::wstring& asiPath, int initializeCalls) {
    PluginFolderAsCurrent folder(asiPath);
    HMODULE module = LoadLibraryW(asiPath.c_str());
    if (module == nullptr) {
        Fail("LoadLibraryW failed for %s (%lu)", Utf8(asiPath).c_str(), GetLastError());
        return false;
    }
    Step("asi: loaded %s at %08lX", Utf8(asiPath).c_str(),
         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module)));
    RememberLoadedPlugin(asiPath, module);
    WatchPlugin(module);
    auto initialize = reinterpret_cast<InitializeAsiFunction>(GetProcAddress(module, "InitializeASI"));
    if (initialize == nullptr) {
        Step("asi: no InitializeASI export");
        return true;
    }
    for (int call = 1; call <= initializeCalls; ++call) {
        initialize();
        Step("asi: InitializeASI call %d returned", call);
    }
    return true;
}
