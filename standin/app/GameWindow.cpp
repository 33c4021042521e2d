#include "GameWindow.h"

namespace {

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

void PrepareWindowSystem() {
    LoadLibraryW(L"ole32.dll");
    LoadLibraryW(L"imm32.dll");
    // A message-only window brings up the display driver; EnumWindows never reports it.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (probe != nullptr) DestroyWindow(probe);
}
