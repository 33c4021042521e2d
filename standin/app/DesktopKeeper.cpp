// OrvaneDesktopKeeper.exe: keeps a Wine prefix's desktop process alive while the scripts run games in it.
//
// The Wine server closes a desktop one second after its last user process has gone: it posts WM_CLOSE to
// the desktop process (explorer), which then takes seconds to end under emulation, more on a loaded
// machine. A game started in that moment is handed the closing desktop, whose display driver goes with
// it: every window of that process fails with error 126 for good. Between two test runs a desktop has
// no user for a second often enough; this process stays one, with a hidden window that never takes the
// foreground and refuses WM_CLOSE, until the scripts end the prefix's server.
//
// Usage: OrvaneDesktopKeeper.exe READY_FILE. The file gets one line once the keeper holds the desktop
// ("keeping the desktop", "no window (error N)" with exit 1); a second keeper of the same prefix only
// reports the first ("another keeper holds the desktop").
#include <windows.h>

#include <cstdio>

namespace {

constexpr const wchar_t* KeeperClass = L"OrvaneDesktopKeeper";
constexpr const wchar_t* KeeperMutex = L"OrvaneDesktopKeeperRunning";

LRESULT CALLBACK KeeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;  // the keeper ends only with the server
    return DefWindowProcW(window, message, wParam, lParam);
}

void Report(const wchar_t* path, const char* text) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
}

HWND CreateHiddenWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = KeeperProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = KeeperClass;
    if (RegisterClassExW(&windowClass) == 0) return nullptr;
    // Never shown: a visible window would take the foreground from the games under Xvfb.
    return CreateWindowExW(WS_EX_TOOLWINDOW, KeeperClass, KeeperClass, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: OrvaneDesktopKeeper.exe READY_FILE\n");
        return 2;
    }
    const wchar_t* readyFile = argv[1];
    CreateMutexW(nullptr, FALSE, KeeperMutex);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        Report(readyFile, "another keeper holds the desktop");
        return 0;
    }
    if (CreateHiddenWindow() == nullptr) {
        // This process met a desktop that was closing: it has no display driver for good, so a new
        // keeper must try (the scripts start one).
        char text[96];
        std::snprintf(text, sizeof text, "no window (error %lu)", GetLastError());
        Report(readyFile, text);
        return 1;
    }
    Report(readyFile, "keeping the desktop");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
