#include "KeyInput.h"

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

bool SendKeys(const std::vector<KeyStroke>& strokes) {
    std::vector<INPUT> inputs(strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
        INPUT& input = inputs[i];
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(strokes[i].virtualKey);
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(strokes[i].virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = strokes[i].down ? 0 : KEYEVENTF_KEYUP;
    }
    EnterCriticalSection(&BatchLock());
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    LeaveCriticalSection(&BatchLock());
    DWORD owner = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &owner);
    for (const KeyStroke& stroke : strokes) {
        Step("key: 0x%02X %s (foreground window %08lX, ours: %s)", stroke.virtualKey, stroke.down ? "down" : "up",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetForegroundWindow())),
             owner == GetCurrentProcessId() ? "yes" : "no");
    }
    return sent == inputs.size();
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
