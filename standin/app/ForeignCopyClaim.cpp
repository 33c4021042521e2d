/*
 * Holds this process's copy claim: one LONG in a named, page-file-backed section, set to the given
 * value. The handle and the view are never closed, so the claim lasts until the process ends.
 */
#include "ForeignCopyClaim.h"

#include <windows.h>
#include <cwchar>

#include "StandinLog.h"

bool HoldForeignCopyClaim(unsigned long value) {
    wchar_t name[64];
    // The name carries the process id, so the claim is per process. For example, process 1234 gets
    // "Local\OrvaneRawMouseFix.copy.1234".
    swprintf(name, 64, L"Local\\OrvaneRawMouseFix.copy.%lu", GetCurrentProcessId());
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), name);
    if (section == nullptr) {
        Fail("--foreign-copy-claim: CreateFileMappingW failed (%lu)", GetLastError());
        return false;
    }
    auto* claim = static_cast<volatile LONG*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
    if (claim == nullptr) {
        Fail("--foreign-copy-claim: MapViewOfFile failed (%lu)", GetLastError());
        return false;
    }
    *claim = static_cast<LONG>(value);  // section and view stay open until the process ends
    Step("image: the plug-in's copy claim held with the foreign value 0x%08lX", value);
    return true;
}
