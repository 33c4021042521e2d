// A minimal ASI loader for tests: maps one plug-in file into this process the way a game's loader does.
//   asi_loader PLUGIN [--init N] [--env NAME=VALUE]... [--wait-for FILE TEXT] [--free]
// --init N        call the exported InitializeASI N times (default 0)
// --env           set an environment variable before loading (e.g. LOCALAPPDATA)
// --wait-for      wait (at most 120 s) until FILE holds TEXT written after this loader started (an
//                 earlier run's lines in the same file never count), e.g. the monitor's last line
// --free          unload the plug-in with FreeLibrary, then wait (at most 120 s) until it is unmapped:
//                 its own threads may hold it a little longer, however late a loaded machine runs them
// Before it ends it waits for a plug-in monitor that has logged "monitor: done" (a resident one stays).
// Exit codes: 0 done, 2 bad arguments, 3 LoadLibraryW failed, 4 the awaited text never came,
// 5 the plug-in stayed mapped after FreeLibrary.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "CrashReport.h"
#include "FileText.h"
#include "PluginMonitorEnd.h"

namespace {

constexpr int WaitStepMs = 100;
constexpr int WaitTries = 1200;  // 120 s: a plug-in's monitor on a loaded, emulated machine

// The file's bytes from offset on (empty when it cannot be read).
std::string ReadFrom(const wchar_t* path, size_t offset) {
    std::string content;
    if (!ReadFileText(path, content)) return std::string();
    return offset < content.size() ? content.substr(offset) : std::string();
}

// Polls done() until it holds or WaitTries steps have passed.
template <class Done>
bool Waited(Done done) {
    for (int tries = 0; tries < WaitTries; ++tries) {
        if (done()) return true;
        Sleep(WaitStepMs);
    }
    return done();
}

// The plug-in's log beside it.
std::wstring PluginLogBeside(const wchar_t* pluginPath) {
    std::wstring path = pluginPath;
    const size_t slash = path.find_last_of(L"\\/");
    path = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    return path + L"orvane-raw-mouse-fix.log";
}

// Ends the process, after a plug-in monitor that is on its way out (PluginMonitorEnd.h).
int End(const wchar_t* pluginPath, int code) {
    const MonitorEnd end = WaitForEndingMonitor(PluginLogBeside(pluginPath), WaitTries * WaitStepMs);
    if (end.ending && !end.ended)
        std::fprintf(stderr, "asi_loader: the plug-in's monitor (thread %lu) did not end within %d s; ending anyway\n",
                     end.threadId, WaitTries * WaitStepMs / 1000);
    return code;
}

std::string Narrow(const wchar_t* text) {
    char out[1024];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    EndOnCrash("asi_loader");
    if (argc < 2) return 2;
    int initCalls = 0;
    bool unload = false;
    const wchar_t* waitFile = nullptr;
    std::string waitText;
    for (int i = 2; i < argc; ++i) {
        if (wcscmp(argv[i], L"--init") == 0 && i + 1 < argc) {
            initCalls = _wtoi(argv[++i]);
        } else if (wcscmp(argv[i], L"--env") == 0 && i + 1 < argc) {
            std::wstring pair = argv[++i];
            const size_t eq = pair.find(L'=');
            if (eq == std::wstring::npos) return 2;
            SetEnvironmentVariableW(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str());
        } else if (wcscmp(argv[i], L"--wait-for") == 0 && i + 2 < argc) {
            waitFile = argv[++i];
            waitText = Narrow(argv[++i]);
        } else if (wcscmp(argv[i], L"--free") == 0) {
            unload = true;
        } else {
            return 2;
        }
    }

    // Lines already in the file (an earlier run appended to it) do not answer this run's wait.
    const size_t waitFrom = waitFile != nullptr ? ReadFrom(waitFile, 0).size() : 0;
    HMODULE plugin = LoadLibraryW(argv[1]);
    if (plugin == nullptr) return 3;
    using InitializeFn = void (*)();
    auto initialize = reinterpret_cast<InitializeFn>(GetProcAddress(plugin, "InitializeASI"));
    for (int i = 0; i < initCalls && initialize != nullptr; ++i) initialize();

    if (waitFile != nullptr) {
        auto holds = [&] { return ReadFrom(waitFile, waitFrom).find(waitText) != std::string::npos; };
        if (!Waited(holds)) {
            std::fprintf(stderr, "asi_loader: waited %d s for \"%s\" in the file; giving up\n", WaitTries * WaitStepMs / 1000,
                         waitText.c_str());
            return End(argv[1], 4);
        }
    }
    if (!unload) return End(argv[1], 0);
    FreeLibrary(plugin);
    if (!Waited([&] { return GetModuleHandleW(argv[1]) == nullptr; })) {
        std::fprintf(stderr, "asi_loader: the plug-in was still mapped %d s after FreeLibrary\n", WaitTries * WaitStepMs / 1000);
        return 5;
    }
    return 0;
}
