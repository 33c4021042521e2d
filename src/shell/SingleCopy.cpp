#include "shell/SingleCopy.h"

#include <cstdint>
#include <cwchar>

namespace {

// The claim lives in a small named memory section keyed to the process id: every copy of the plug-in,
// whatever its file name or folder, finds the same one, and other game processes have their own. Any
// program may create a section of that name, so its values are checked before they are trusted.
constexpr const wchar_t* ClaimNameFormat = L"Local\\OrvaneRawMouseFix.copy.%lu";
constexpr size_t ClaimNameCapacity = 64;
constexpr const char* PluginExport = "InitializeASI";

// The section's layout. A section is mapped in whole pages, so a copy that knows only the first field
// and one that knows both share it safely; 0 in a field means "not set".
struct ClaimRecord {
    volatile LONG owner;   // module handle of the working copy, 0 while nobody claims the process
    volatile LONG notice;  // the working copy's LaterCopyNotice, inside its own module
};

HANDLE ClaimSection = nullptr;
ClaimRecord* OwnClaim = nullptr;  // set while this copy holds the claim

LONG AsValue(const void* pointer) { return static_cast<LONG>(reinterpret_cast<uintptr_t>(pointer)); }

template <typename T>
T FromValue(LONG value) {
    return reinterpret_cast<T>(static_cast<uintptr_t>(static_cast<ULONG>(value)));
}

// The module that holds address, asked of the system (nothing at the address is read); null for none.
HMODULE ModuleAt(LONG address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            FromValue<LPCWSTR>(address), &module))
        return nullptr;
    return module;
}

// A claim names a copy of the plug-in only when it is the handle of a module of this process (its base
// address) that exports the plug-in's entry.
bool IsPluginCopy(LONG value) {
    const HMODULE module = ModuleAt(value);
    return module != nullptr && AsValue(module) == value && GetProcAddress(module, PluginExport) != nullptr;
}

void KeepClaim(HANDLE section, ClaimRecord* record, LaterCopyNotice notice) {
    ClaimSection = section;  // kept open while this copy is loaded: the claim must outlive every later copy
    OwnClaim = record;
    InterlockedExchange(&record->notice, AsValue(reinterpret_cast<const void*>(notice)));
}

}  // namespace

CopyClaim ClaimProcessForCopy(HMODULE module, LaterCopyNotice notice) {
    CopyClaim claim;
    wchar_t name[ClaimNameCapacity];
    swprintf(name, ClaimNameCapacity, ClaimNameFormat, GetCurrentProcessId());
    // A new section is zero-filled; an existing one already holds the first copy's claim (or 0).
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ClaimRecord), name);
    if (section == nullptr) {
        claim.error = GetLastError();
        return claim;
    }
    void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0);  // the whole section, however large it was made
    if (view == nullptr) {
        claim.error = GetLastError();
        CloseHandle(section);
        return claim;
    }
    auto* record = static_cast<ClaimRecord*>(view);
    // One compare-and-exchange decides, however close together two copies attach.
    const LONG mine = AsValue(module);
    const LONG first = InterlockedCompareExchange(&record->owner, mine, 0);
    if (first == 0 || first == mine) {
        KeepClaim(section, record, notice);
        return claim;
    }
    if (!IsPluginCopy(first)) {
        // Whatever wrote it is no copy of the plug-in: this copy works, and takes the claim over so that a
        // later copy finds it.
        claim.foreign = static_cast<DWORD>(first);
        if (InterlockedCompareExchange(&record->owner, mine, first) == first) {
            KeepClaim(section, record, notice);
            return claim;
        }
    } else {
        claim.first = FromValue<HMODULE>(first);
    }
    UnmapViewOfFile(view);
    CloseHandle(section);
    return claim;
}

void NoticeWorkingCopy(const CopyClaim& claim, const wchar_t* laterCopyPath) {
    if (claim.first == nullptr) return;
    wchar_t name[ClaimNameCapacity];
    swprintf(name, ClaimNameCapacity, ClaimNameFormat, GetCurrentProcessId());
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (section == nullptr) return;
    auto* record = static_cast<ClaimRecord*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
    if (record != nullptr) {
        // Called only when it lies inside the working copy itself. Both copies run under the loader lock
        // here, so the working copy cannot be unloaded meanwhile.
        const LONG notice = record->notice;
        if (record->owner == AsValue(claim.first) && notice != 0 && ModuleAt(notice) == claim.first)
            FromValue<LaterCopyNotice>(notice)(laterCopyPath);
        UnmapViewOfFile(record);
    }
    CloseHandle(section);
}

void ReleaseProcessClaim(HMODULE module) {
    if (OwnClaim == nullptr) return;
    // The notice goes first: a copy that attaches later must never call into a module on its way out.
    InterlockedExchange(&OwnClaim->notice, 0);
    InterlockedCompareExchange(&OwnClaim->owner, 0, AsValue(module));
    UnmapViewOfFile(OwnClaim);
    CloseHandle(ClaimSection);
    OwnClaim = nullptr;
    ClaimSection = nullptr;
}
