#include "KeyInput.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "ImportPatch.h"
#include "StandinLog.h"

namespace {

using KeyStateFunction = SHORT(WINAPI*)(int);

// Wine hands SendInput's strokes to the server one by one, so a plug-in thread polling the key state
// could see one of two keys pressed together without the other. The plug-ins' key-state queries and a
// batch of strokes therefore take turns on this lock: a poll sees a batch completely or not at all.
CRITICAL_SECTION KeyBatchLock;
INIT_ONCE KeyBatchLockReady = INIT_ONCE_STATIC_INIT;
KeyStateFunction RealGetAsyncKeyState = nullptr;  // set before the first redirect; never changed after
constexpr unsigned VirtualKeys = 256;
constexpr SHORT KeyDownBit = static_cast<SHORT>(0x8000);
constexpr unsigned FirstKeyboardKey = 0x08;  // below: the mouse buttons and VK_CANCEL, no keyboard keys
constexpr int ForegroundPollMs = 10;  // how often WaitForOwnForeground looks at the foreground window
// Per key: the plug-in's polls that saw it down since SendKeys last pressed it. Counted by the plug-in's
// threads, reset by the main thread under the batch lock.
std::atomic<unsigned> PollsDown[VirtualKeys];
// Per key: went up through SendKeys and no poll of the plug-in has seen it up since.
std::atomic<bool> UpUnseen[VirtualKeys];

BOOL CALLBACK InitKeyBatchLock(INIT_ONCE*, void*, void**) {
    InitializeCriticalSection(&KeyBatchLock);
    return TRUE;
}

CRITICAL_SECTION& BatchLock() {
    InitOnceExecuteOnce(&KeyBatchLockReady, InitKeyBatchLock, nullptr, nullptr);
    return KeyBatchLock;
}

SHORT WINAPI GuardedGetAsyncKeyState(int virtualKey) {
    EnterCriticalSection(&BatchLock());
    const SHORT state = RealGetAsyncKeyState(virtualKey);
    if (static_cast<unsigned>(virtualKey) < VirtualKeys) {
        if ((state & KeyDownBit) != 0) {
            PollsDown[virtualKey].fetch_add(1, std::memory_order_relaxed);
        } else {
            UpUnseen[virtualKey].store(false, std::memory_order_relaxed);
        }
    }
    LeaveCriticalSection(&BatchLock());
    return state;
}

}  // namespace

void GuardKeyState(HMODULE module) {
    if (RealGetAsyncKeyState == nullptr) {
        RealGetAsyncKeyState = reinterpret_cast<KeyStateFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetAsyncKeyState")));
    }
    if (RealGetAsyncKeyState == nullptr) return;
    RedirectImport(module, "user32.dll", "GetAsyncKeyState", reinterpret_cast<void*>(&GuardedGetAsyncKeyState));
}

unsigned PollsSeenDown(unsigned virtualKey) {
    return virtualKey < VirtualKeys ? PollsDown[virtualKey].load(std::memory_order_relaxed) : 0;
}

bool ReleaseUnseen(unsigned virtualKey) {
    return virtualKey < VirtualKeys && UpUnseen[virtualKey].load(std::memory_order_relaxed);
}

namespace {

std::vector<INPUT> KeyboardInputs(const std::vector<KeyStroke>& strokes) {
    std::vector<INPUT> inputs(strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
        INPUT& input = inputs[i];
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(strokes[i].virtualKey);
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(strokes[i].virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = strokes[i].down ? 0 : KEYEVENTF_KEYUP;
    }
    return inputs;
}

}  // namespace

bool SendKeys(const std::vector<KeyStroke>& strokes) {
    std::vector<INPUT> inputs = KeyboardInputs(strokes);
    EnterCriticalSection(&BatchLock());
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    for (const KeyStroke& stroke : strokes) {
        if (stroke.virtualKey >= VirtualKeys) continue;
        if (stroke.down) PollsDown[stroke.virtualKey].store(0, std::memory_order_relaxed);
        UpUnseen[stroke.virtualKey].store(!stroke.down, std::memory_order_relaxed);
    }
    LeaveCriticalSection(&BatchLock());
    DWORD owner = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &owner);
    for (const KeyStroke& stroke : strokes) {
        // A key going up tells how often the plug-in saw it down: 0 means no pass of its monitor fell
        // inside the press.
        char polls[48] = "";
        if (!stroke.down) std::snprintf(polls, sizeof polls, ", plug-in polls while down: %u", PollsSeenDown(stroke.virtualKey));
        Step("key: 0x%02X %s (foreground window %08lX, ours: %s%s)", stroke.virtualKey, stroke.down ? "down" : "up",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetForegroundWindow())),
             owner == GetCurrentProcessId() ? "yes" : "no", polls);
    }
    return sent == inputs.size();
}

void ReleaseKeysLeftDown() {
    std::vector<KeyStroke> ups;
    for (unsigned key = FirstKeyboardKey; key < VirtualKeys; ++key) {
        if ((GetAsyncKeyState(static_cast<int>(key)) & KeyDownBit) != 0) ups.push_back(KeyStroke{key, false});
    }
    if (ups.empty()) return;
    for (const KeyStroke& up : ups) Step("key: 0x%02X was down at start, left by an earlier process; released", up.virtualKey);
    // Not through SendKeys: no press of this run is involved, and its poll counts stay as they are.
    std::vector<INPUT> inputs = KeyboardInputs(ups);
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        Fail("SendInput refused to release the keys left down (%lu)", GetLastError());
}

bool WaitForOwnForeground(int limitMs, const char* what) {
    const int since = ElapsedMs();
    for (;;) {
        DWORD owner = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &owner);
        const int waited = ElapsedMs() - since;
        if (owner == GetCurrentProcessId()) {
            if (waited >= ForegroundPollMs) Step("key: the game window took the foreground after %d ms; %s", waited, what);
            return true;
        }
        if (waited >= limitMs) {
            Fail("the game window did not take the foreground within %d ms; %s anyway", limitMs, what);
            return false;
        }
        Sleep(ForegroundPollMs);
    }
}

HANDLE StartFocusThief(int durationMs) {
    wchar_t exe[MAX_PATH * 2] = {};
    DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return nullptr;
    wchar_t commandLine[MAX_PATH * 2 + 64];
    std::swprintf(commandLine, sizeof(commandLine) / sizeof(commandLine[0]), L"\"%ls\" --window-only --run-ms %d",
                  exe, durationMs);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // No inherited handles: a test reading our output pipe must not wait for the thief.
    if (!CreateProcessW(exe, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        Fail("cannot start the focus window process (%lu)", GetLastError());
        return nullptr;
    }
    CloseHandle(info.hThread);
    Step("focus: second window process %lu started for %d ms", info.dwProcessId, durationMs);
    return info.hProcess;
}
