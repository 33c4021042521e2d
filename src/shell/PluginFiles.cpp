#include "shell/PluginFiles.h"
#include "shell/ProcessState.h"

#include <cstring>
#include <cwchar>

// swprintf with a count reports text that does not fit as a failure in the MSVC runtime but returns the
// full length in C99 mode, so the length is checked here rather than trusted to the return value.
bool JoinFileName(wchar_t* out, const wchar_t* folder, const char* name) {
    const size_t folderLength = wcslen(folder);
    const size_t need = folderLength + 1 + strlen(name);
    if (need >= PathCapacity) {
        out[0] = L'\0';
        return false;
    }
    wcscpy(out, folder);
    wchar_t* tail = out + folderLength;
    *tail++ = L'\\';
    for (const char* c = name; *c != '\0'; ++c) *tail++ = static_cast<unsigned char>(*c);
    *tail = L'\0';
    return true;
}
