#include "GameWindow.h"

#include <cstdio>

namespace {

// Under Wine a process's first window loads the display driver that the desktop process (explorer) names
// in a property of the desktop window. Wine waits for the desktop only so long: on a heavily loaded machine
// a desktop process that is (re)starting can be later than that, and the process is then left with no
// driver for good (every window fails with error 126, ERROR_MOD_NOT_FOUND, however often it is retried). So
// the stand-in waits for that property before its first window, a bounded number of tries.
constexpr const wchar_t* DisplayDriverProperty = L"__wine_display_device_guid";
constexpr int DisplayDriverTries = 120;
constexpr DWORD DisplayDriverTryMs = 500;
char DriverReport[96] = "ready";  // main thread, set once at start

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void WaitForDisplayDriver() {
    if (!RunningUnderWine()) return;
    const HWND desktop = GetDesktopWindow();  // starts the desktop process when there is none
    for (int tries = 0; tries < DisplayDriverTries; ++tries) {
        if (GetPropW(desktop, DisplayDriverProperty) != nullptr) {
            if (tries > 0)
                std::snprintf(DriverReport, sizeof DriverReport, "ready after %d tries of %lu ms", tries, DisplayDriverTryMs);
            return;
        }
        Sleep(DisplayDriverTryMs);
    }
    std::snprintf(DriverReport, sizeof DriverReport, "not named by the desktop process within %lu s",
                  DisplayDriverTries * DisplayDriverTryMs / 1000);
}

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The run ends by its own schedule; closing the window must not end the game early.
            return 0;
        case WM_ERASEBKGND: {
            RECT area;
            GetClientRect(window, &area);
            FillRect(reinterpret_cast<HDC>(wParam), &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            return 1;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool RegisterGameClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = GameWindowClass;
    registered = RegisterClassExW(&windowClass) != 0;
    return registered;
}

}  // namespace

HWND CreateGameWindow(const wchar_t* title) {
    if (!RegisterGameClass()) return nullptr;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, GameClientWidth, GameClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateWindowExW(0, GameWindowClass, title, style, 40, 40, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return nullptr;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

void PumpMessages(DWORD waitMs) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (waitMs > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
}

bool BringToForeground(HWND window) {
    if (window == nullptr) return false;
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
    return GetForegroundWindow() == window;
}

const char* DisplayDriverReport() { return DriverReport; }

void PrepareWindowSystem() {
    WaitForDisplayDriver();
    LoadLibraryW(L"ole32.dll");
    LoadLibraryW(L"imm32.dll");
    // A message-only window brings up the display driver; EnumWindows never reports it.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (probe != nullptr) DestroyWindow(probe);
}
