#include "CursorPatch.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "StandinLog.h"

namespace {

constexpr unsigned char JumpOpcode = 0xE9;  // jmp rel32
constexpr int JumpLength = 5;

// The handlers report a fixed point in the middle of the game window's client area, as a game that
// centres and hides the cursor would; the two differ only so the two patches differ.
BOOL WINAPI FirstCursorHandler(LPPOINT point) {
    if (point == nullptr) return FALSE;
    point->x = 360;
    point->y = 280;
    return TRUE;
}

BOOL WINAPI SecondCursorHandler(LPPOINT point) {
    if (point == nullptr) return FALSE;
    point->x = 361;
    point->y = 281;
    return TRUE;
}

}  // namespace

bool PatchGetCursorPos(int patchNumber) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto* target = user32 ? reinterpret_cast<unsigned char*>(GetProcAddress(user32, "GetCursorPos")) : nullptr;
    if (target == nullptr) {
        Fail("GetCursorPos not found in user32.dll");
        return false;
    }
    auto handler = patchNumber == 1 ? &FirstCursorHandler : &SecondCursorHandler;
    unsigned char jump[JumpLength];
    jump[0] = JumpOpcode;
    int32_t relative = static_cast<int32_t>(reinterpret_cast<uintptr_t>(handler) -
                                            (reinterpret_cast<uintptr_t>(target) + JumpLength));
    std::memcpy(jump + 1, &relative, sizeof(relative));

    DWORD oldProtect = 0;
    if (!VirtualProtect(target, JumpLength, PAGE_EXECUTE_READWRITE, &oldProtect)) {
        Fail("VirtualProtect on GetCursorPos failed (%lu)", GetLastError());
        return false;
    }
    std::memcpy(target, jump, JumpLength);
    VirtualProtect(target, JumpLength, oldProtect, &oldProtect);
    FlushInstructionCache(GetCurrentProcess(), target, JumpLength);
    Step("cursor: GetCursorPos at %08lX patched (%d): %02X %02X %02X %02X %02X",
         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(target)), patchNumber, jump[0], jump[1], jump[2],
         jump[3], jump[4]);
    return true;
}
