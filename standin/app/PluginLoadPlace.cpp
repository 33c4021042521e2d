#include "PluginLoadPlace.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "PluginFiles.h"
#include "GameLoop.h"
#include "ImportPatch.h"
#include "StandinLog.h"

namespace {

constexpr size_t PebLoaderLockOffset = 0xA0;  // PEB.LoaderLock (32-bit): the loader's critical section
constexpr int GameThreadLoadLimitMs = 120000; // how long the main thread waits for the game thread's load
constexpr int GameThreadLoadPollMs = 5;

enum LoadState : int { LoadPending, LoadDone, LoadFailed };

// Set on the main thread before the game thread starts or the proxy is loaded, read only afterwards.
AsiLoadFrom Place = AsiLoadFrom::Main;
long long LoadFrame = 0;  // game-thread: the first frame whose GetTickCount call loads
std::function<bool()> Load;
DWORD MainThreadId = 0;
using TickCountFunction = DWORD(WINAPI*)();
TickCountFunction RealGetTickCount = nullptr;

std::atomic<int> State{LoadPending};              // the loading thread -> the main thread
std::atomic<bool> GameThreadLoadTaken{false};     // the game thread's hook loads once

// Whether this thread owns the loader lock, asked the way the system itself asks it: the PEB names the
// lock, ntdll tells its owner.
const char* LoaderLockHeldHere() {
    using IsLockedFunction = BOOL(WINAPI*)(RTL_CRITICAL_SECTION*);
    auto isLocked = reinterpret_cast<IsLockedFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlIsCriticalSectionLockedByThread")));
    uint8_t* peb = nullptr;
    asm("movl %%fs:0x30, %0" : "=r"(peb));  // TEB.ProcessEnvironmentBlock (32-bit)
    auto* lock = *reinterpret_cast<RTL_CRITICAL_SECTION**>(peb + PebLoaderLockOffset);
    if (isLocked == nullptr || lock == nullptr) return "unknown";
    return isLocked(lock) ? "yes" : "no";
}

const char* ThreadName() {
    const DWORD self = GetCurrentThreadId();
    if (self == MainThreadId) return "the main thread";
    return self == GameThreadId() ? "the game thread" : "another thread";
}

void LoadHere(const char* where) {
    Step("asi: loading from %s on thread %lu (%s), %lld frames run; loader lock held: %s", where,
         GetCurrentThreadId(), ThreadName(), FramesRun(), LoaderLockHeldHere());
    State.store(Load() ? LoadDone : LoadFailed);
}

// The loader's hook on the exe's GetTickCount import: the game thread's first call in the load frame
// loads the plug-ins, then the game gets its tick count as always.
DWORD WINAPI GetTickCountHook() {
    if (GetCurrentThreadId() == GameThreadId() && FramesRun() >= LoadFrame && !GameThreadLoadTaken.exchange(true)) {
        char where[96];
        std::snprintf(where, sizeof where, "the game's kernel32!GetTickCount call in frame %lld", FramesRun());
        LoadHere(where);
    }
    return RealGetTickCount();
}

bool WaitForGameThreadLoad() {
    const int limit = ElapsedMs() + GameThreadLoadLimitMs;
    while (State.load() == LoadPending && !GameThreadFinished() && ElapsedMs() < limit) Sleep(GameThreadLoadPollMs);
    if (State.load() != LoadPending) return true;
    Fail("the game thread did not load the plug-ins: %s",
         GameThreadFinished() ? "its frames ended first" : "waited 120 s for its load frame");
    return false;
}

// Called by OrvaneStandinProxy.dll's DllMain while the main thread is inside LoadLibraryW of the proxy.
void LoadFromProxyDllMain() {
    if (State.load() != LoadPending) return;
    LoadHere("OrvaneStandinProxy.dll's DllMain (process attach)");
}

// The proxy finds LoadFromProxyDllMain through the environment: the exe exports nothing, so its image
// keeps the layout of the reference build.
bool LoadThroughProxy() {
    char address[16];
    std::snprintf(address, sizeof address, "%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&LoadFromProxyDllMain)));
    SetEnvironmentVariableA(ProxyLoadVariable, address);
    const std::wstring path = ExeFolder() + L"\\" + ProxyDllName;
    const HMODULE proxy = LoadLibraryW(path.c_str());
    SetEnvironmentVariableA(ProxyLoadVariable, nullptr);  // child processes never see it
    if (proxy == nullptr) {
        Fail("cannot load the proxy DLL %s (%lu)", Utf8(path).c_str(), GetLastError());
        return false;
    }
    if (State.load() != LoadPending) return true;
    Fail("the proxy DLL's DllMain did not call the address in %s", ProxyLoadVariable);
    return false;
}

}  // namespace

bool PreparePluginLoad(const PluginLifetimeOptions& options, std::function<bool()> load) {
    Place = options.loadFrom;
    LoadFrame = options.loadAfterFrames > 0 ? options.loadAfterFrames : 0;
    Load = std::move(load);
    MainThreadId = GetCurrentThreadId();
    if (Place != AsiLoadFrom::GameThread) return true;
    RealGetTickCount = reinterpret_cast<TickCountFunction>(RedirectImport(
        GetModuleHandleW(nullptr), "kernel32.dll", "GetTickCount", reinterpret_cast<void*>(GetTickCountHook)));
    if (RealGetTickCount == nullptr) {
        Fail("cannot redirect the exe's kernel32!GetTickCount import");
        return false;
    }
    Step("asi: the loader hooked the exe's kernel32!GetTickCount; the game thread loads in frame %lld", LoadFrame);
    return true;
}

bool LoadPluginsAtPlace() {
    switch (Place) {
        case AsiLoadFrom::Main:
            LoadHere("the stand-in's own loader");
            break;
        case AsiLoadFrom::ProxyDllMain:
            if (!LoadThroughProxy()) return false;
            break;
        case AsiLoadFrom::GameThread:
            if (!WaitForGameThreadLoad()) return false;
            break;
    }
    return State.load() == LoadDone;
}

bool PluginsLoadDuringFrames(const PluginLifetimeOptions& options) {
    return options.loadAfterFrames >= 0 || options.loadFrom == AsiLoadFrom::GameThread;
}
