#include "shell/Startup.h"

#include <cwchar>

// swprintf with a count reports text that does not fit as a failure in the MSVC runtime but returns the
// full length in C99 mode, so the length is checked here rather than trusted to the return value.
bool JoinPath(wchar_t* out, const wchar_t* folder, const wchar_t* tail) {
    const size_t need = wcslen(folder) + wcslen(tail);
    if (need >= PathCapacity) {
        out[0] = L'\0';
        return false;
    }
    wcscpy(out, folder);
    wcscat(out, tail);
    return true;
}

HANDLE OpenLogFile(const wchar_t* folder) {
    wchar_t path[PathCapacity];
    if (!JoinPath(path, folder, L"\\orvane-raw-mouse-fix.log")) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);  // the fallback log names why the folder could not take it
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
