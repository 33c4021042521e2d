#include "config/IniReaders.h"
#include "shell/Log.h"
#include "shell/ProcessState.h"

#include <windows.h>
#include <cerrno>
#include <cstdlib>
#include <cwchar>

namespace {

constexpr DWORD NumberTextCapacity = 64;
constexpr DWORD KeyTextCapacity = 32;
// A default no INI value can hold: tells a missing key from an empty one.
constexpr wchar_t MissingMarker[] = {1, 0};

// Writes the section, key and value of a complaint as UTF-8 so that a value with any character
// still reaches the log instead of the line being dropped by the C library's conversion.
struct Utf8Triple {
    char section[128];
    char key[128];
    char value[256];
    Utf8Triple(const wchar_t* s, const wchar_t* k, const wchar_t* v) {
        WideToUtf8(s, section, sizeof section);
        WideToUtf8(k, key, sizeof key);
        WideToUtf8(v, value, sizeof value);
    }
};

// An empty IniPath (the path did not fit) must never be handed to the profile functions, which would
// read some other file; every value is then its default.
void ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, wchar_t* text,
                       DWORD capacity) {
    if (IniPath[0] == L'\0') {
        wcsncpy(text, fallback, capacity - 1);
        text[capacity - 1] = L'\0';
        return;
    }
    GetPrivateProfileStringW(section, key, fallback, text, capacity, IniPath);
}

}  // namespace

void ReportIniAccess() {
    if (IniPath[0] == L'\0') {
        LogLine("config: the INI path is too long; every setting at its default");
        return;
    }
    HANDLE file = CreateFileW(IniPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    char path[PathCapacity * 3];
    WideToUtf8(IniPath, path, sizeof path);
    LogLine("config: cannot read %s (error %lu); every setting at its default", path, error);
}

int ReadInteger(const wchar_t* section, const wchar_t* key, int fallback) {
    if (IniPath[0] == L'\0') return fallback;
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, IniPath));
}

bool ReadSwitch(const wchar_t* section, const wchar_t* key, bool fallback) {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double ReadNumber(const wchar_t* section, const wchar_t* key, double fallback, double lowest, double highest) {
    wchar_t text[NumberTextCapacity] = {};
    ReadProfileString(section, key, L"", text, NumberTextCapacity);
    if (text[0] == L'\0') return fallback;

    wchar_t* end = nullptr;
    const double value = wcstod(text, &end);
    // The comparison is false for a NaN, so a NaN is never accepted.
    if (end != text && value >= lowest && value <= highest) return value;

    const Utf8Triple u(section, key, text);
    LogLine("config: [%s] %s=%s is not a number in %g..%g; using %g", u.section, u.key, u.value, lowest, highest,
            fallback);
    return fallback;
}

int ReadKey(const wchar_t* section, const wchar_t* key, int fallback) {
    wchar_t text[KeyTextCapacity] = {};
    ReadProfileString(section, key, MissingMarker, text, KeyTextCapacity);
    if (text[0] == MissingMarker[0]) return fallback;
    if (text[0] == L'\0' || _wcsicmp(text, L"none") == 0 || wcscmp(text, L"0") == 0) return 0;

    if ((text[0] == L'F' || text[0] == L'f') && text[1] >= L'1' && text[1] <= L'9') {
        const int number = _wtoi(text + 1);
        if (number >= 1 && number <= 24) return 0x6F + number;
    }

    wchar_t* end = nullptr;
    errno = 0;
    const long code = wcstol(text, &end, 0);
    if (end != text && code >= 1 && code <= 255) return static_cast<int>(code);

    const Utf8Triple u(section, key, text);
    LogLine("config: [%s] %s=%s is not a key; using 0x%02X", u.section, u.key, u.value,
            static_cast<unsigned>(fallback));
    return fallback;
}
