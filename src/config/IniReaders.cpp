#include "config/IniReaders.h"
#include "shell/Log.h"
#include "shell/Startup.h"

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

}  // namespace

int ReadInteger(const wchar_t* section, const wchar_t* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, IniPath));
}

bool ReadSwitch(const wchar_t* section, const wchar_t* key, bool fallback) {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double ReadNumber(const wchar_t* section, const wchar_t* key, double fallback, double lowest, double highest) {
    wchar_t text[NumberTextCapacity] = {};
    GetPrivateProfileStringW(section, key, L"", text, NumberTextCapacity, IniPath);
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
    GetPrivateProfileStringW(section, key, MissingMarker, text, KeyTextCapacity, IniPath);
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
