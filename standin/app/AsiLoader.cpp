#include "AsiLoader.h"

#include <windows.h>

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

std::vector<std::wstring> FindAsiFiles(const std::wstring& folder) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*.asi").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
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

bool LoadAsi(const std::wstring& asiPath, int initializeCalls) {
    HMODULE module = LoadLibraryW(asiPath.c_str());
    if (module == nullptr) {
        Fail("LoadLibraryW failed for %s (%lu)", Utf8(asiPath).c_str(), GetLastError());
        return false;
    }
    Step("asi: loaded %s at %08lX", Utf8(asiPath).c_str(),
         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module)));
    RememberLoadedPlugin(asiPath, module);
    AttachGameClock(module);
    ArmLatePreHooks(module);
    RecordTones(module);
    GuardKeyState(module);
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
