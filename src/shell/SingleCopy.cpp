#include "shell/SingleCopy.h"

#include <cwchar>

namespace {

// The claim lives in a small named memory section keyed to the process id: every copy of the plug-in,
// whatever its file name or folder, finds the same one, and other game processes have their own.
constexpr const wchar_t* ClaimNameFormat = L"Local\\OrvaneRawMouseFix.copy.%lu";
constexpr size_t ClaimNameCapacity = 64;

HANDLE ClaimSection = nullptr;
volatile LONG* ClaimOwner = nullptr;  // module handle of the working copy, 0 while nobody claims the process

}  // namespace

CopyClaim ClaimProcessForCopy(HMODULE module) {
    CopyClaim claim;
    wchar_t name[ClaimNameCapacity];
    swprintf(name, ClaimNameCapacity, ClaimNameFormat, GetCurrentProcessId());
    // A new section is zero-filled; an existing one already holds the first copy's claim (or 0).
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), name);
    if (section == nullptr) {
        claim.error = GetLastError();
        return claim;
    }
    void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(LONG));
    if (view == nullptr) {
        claim.error = GetLastError();
        CloseHandle(section);
        return claim;
    }
    auto* owner = static_cast<volatile LONG*>(view);
    // One compare-and-exchange decides, however close together two copies attach.
    const LONG mine = static_cast<LONG>(reinterpret_cast<uintptr_t>(module));
    const LONG first = InterlockedCompareExchange(owner, mine, 0);
    if (first == 0 || first == mine) {
        ClaimSection = section;  // kept open while this copy is loaded: the claim must outlive every later copy
        ClaimOwner = owner;
        return claim;
    }
    UnmapViewOfFile(view);
    CloseHandle(section);
    claim.first = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(static_cast<ULONG>(first)));
    return claim;
}

void ReleaseProcessClaim(HMODULE module) {
    if (ClaimOwner == nullptr) return;
    InterlockedCompareExchange(ClaimOwner, 0, static_cast<LONG>(reinterpret_cast<uintptr_t>(module)));
    UnmapViewOfFile(const_cast<LONG*>(ClaimOwner));
    CloseHandle(ClaimSection);
    ClaimOwner = nullptr;
    ClaimSection = nullptr;
}
