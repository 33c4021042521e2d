/*
 * Formats and writes the plug-in's log lines. LogLine builds a prefix of time of day, milliseconds
 * since attach from the performance counter, and thread id with snprintf. It then writes the whole
 * line with CR LF in one WriteFile under LogLock. LogLineAtExit builds the same prefix with
 * ExitText's integer arithmetic and only tries the lock. The other helpers convert wide text to
 * UTF-8 and log the named modules and a module snapshot through LogLine. Both line writers return
 * at once while LogEnabled is false.
 */
#include "shell/Log.h"
#include "shell/ExitText.h"
#include "shell/ProcessState.h"

#include <tlhelp32.h>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

std::atomic<bool> LogEnabled{true};

namespace {

// Each of these seven names is logged with its path or "(not loaded)".
constexpr const wchar_t* NamedModules[] = {
    L"dinput8.dll", L"winmm.dll", L"version.dll", L"d3d9.dll", L"mscoree.dll", L"mscorwks.dll", L"clr.dll",
};

double MillisecondsFrom(LONGLONG now) {
    // A frequency not yet read gives 0.0 rather than a division by zero.
    if (CounterFrequency == 0) return 0.0;
    return static_cast<double>(now - StartCounter) * 1000.0 / static_cast<double>(CounterFrequency);
}

// The milliseconds since attach in tenths, rounded to nearest as "%.1f" rounds them, in integers only.
uint64_t TenthsOfMillisecondsFrom(LONGLONG now) {
    // A non-positive frequency or a counter before the start gives 0.
    if (CounterFrequency <= 0 || now < StartCounter) return 0;
    const uint64_t ticks = static_cast<uint64_t>(now - StartCounter);
    const uint64_t frequency = static_cast<uint64_t>(CounterFrequency);
    // The whole units and the remainder are scaled separately so the multiplication by 20000 stays
    // small, and the result is twice the tenths. The +1 and halving round half up. For example, at
    // 10 MHz, 12345678 ticks give 20000 + 4691 = 24691, and rounding gives 12346 tenths, shown as
    // "1234.6".
    const uint64_t doubled = ticks / frequency * 20000 + ticks % frequency * 20000 / frequency;
    return (doubled + 1) / 2;
}

void WriteLogBytes(const char* bytes, DWORD length) {
    // The lock keeps lines from different threads apart. While LogFile is invalid, lines are
    // dropped.
    EnterCriticalSection(&LogLock);
    if (LogFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(LogFile, bytes, length, &written, nullptr);
    }
    LeaveCriticalSection(&LogLock);
}

}  // namespace

double MillisecondsSinceStart() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return MillisecondsFrom(now.QuadPart);
}

void LogLine(const char* format, ...) {
    if (!LogEnabled.load(std::memory_order_relaxed)) return;

    SYSTEMTIME time;
    GetLocalTime(&time);
    const DWORD threadId = GetCurrentThreadId();
    const double ms = MillisecondsSinceStart();

    char line[LogLineCapacity];
    // A prefix reads like "14:03:07.042 +   1234.6 ms [t 4321] ".
    const int prefix = snprintf(line, sizeof line, "%02u:%02u:%02u.%03u +%9.1f ms [t%5lu] ",
                                time.wHour, time.wMinute, time.wSecond, time.wMilliseconds, ms,
                                static_cast<unsigned long>(threadId));
    // A prefix that leaves no room for the message and the CR LF drops the line.
    if (prefix < 0 || prefix >= LogLineCapacity - 2) return;

    va_list args;
    va_start(args, format);
    // Two bytes always stay free for the CR LF.
    const int room = LogLineCapacity - 2 - prefix;
    // vsnprintf writes at most room - 1 characters plus a terminator and returns the length it
    // wanted.
    const int message = vsnprintf(line + prefix, static_cast<size_t>(room), format, args);
    va_end(args);
    if (message < 0) return;

    // On a cut, the terminator sits at LogLineCapacity - 3 (2045), and CR LF overwrite it, giving
    // 2047 bytes. For example, with a 40-byte prefix, a 3000-character message keeps 2005
    // characters.
    const int length = message < room ? prefix + message : LogLineCapacity - 3;
    line[length] = '\r';
    line[length + 1] = '\n';
    WriteLogBytes(line, static_cast<DWORD>(length + 2));
}

void LogLineAtExit(const char* message) {
    if (!LogEnabled.load(std::memory_order_relaxed)) return;

    SYSTEMTIME time;
    GetLocalTime(&time);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);

    // The same prefix as LogLine's "%02u:%02u:%02u.%03u +%9.1f ms [t%5lu] ", the same cut at 2045 bytes.
    char line[LogLineCapacity];
    // A capacity of 2045 leaves line[2045] and line[2046] for the CR LF, as in LogLine's cut. The
    // text is unterminated, and Length gives its end.
    ExitText text(line, LogLineCapacity - 3);
    text.Add(time.wHour, 2, '0').Add(":").Add(time.wMinute, 2, '0').Add(":").Add(time.wSecond, 2, '0');
    // A width of 9 matches LogLine's "%9.1f".
    text.Add(".").Add(time.wMilliseconds, 3, '0').Add(" +").AddTenths(TenthsOfMillisecondsFrom(now.QuadPart), 9);
    text.Add(" ms [t").Add(GetCurrentThreadId(), 5).Add("] ").Add(message);
    const size_t length = text.Length();
    line[length] = '\r';
    line[length + 1] = '\n';

    // Held by a thread the exit stopped: the line is lost, the exit goes on.
    if (!TryEnterCriticalSection(&LogLock)) return;
    if (LogFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(LogFile, line, static_cast<DWORD>(length + 2), &written, nullptr);
    }
    LeaveCriticalSection(&LogLock);
}

bool WideToUtf8(const wchar_t* text, char* out, int capacity) {
    // A length of -1 converts the terminator too, so n counts it, and 0 means the conversion
    // failed or did not fit.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, capacity, nullptr, nullptr);
    if (n > 0) return true;
    snprintf(out, static_cast<size_t>(capacity), "?");
    return false;
}

void LogWide(const char* prefix, const wchar_t* text) {
    char utf8[Utf8Capacity];
    WideToUtf8(text, utf8, sizeof utf8);
    LogLine("%s%s", prefix, utf8);
}

void LogNamedModules(const char* prefix) {
    for (const wchar_t* name : NamedModules) {
        wchar_t path[PathCapacity] = {};
        // The path stays empty for a module that is not loaded, which selects "(not loaded)"
        // below.
        if (HMODULE module = GetModuleHandleW(name)) {
            GetModuleFileNameW(module, path, PathCapacity);
        }
        char head[96];
        // "%-12ls" pads the name to 12 columns so the paths line up.
        snprintf(head, sizeof head, "%s: %-12ls ", prefix, name);
        char utf8[Utf8Capacity];
        WideToUtf8(path[0] ? path : L"(not loaded)", utf8, sizeof utf8);
        LogLine("%s%s", head, utf8);
    }
}

void LogModuleSnapshot(const char* prefix) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE) {
        LogLine("%s: module snapshot failed (%lu)", prefix, GetLastError());
        return;
    }
    LogLine("%s: loaded modules (outside C:\\Windows):", prefix);

    int count = 0;
    MODULEENTRY32W entry;
    // Module32FirstW requires dwSize to be set first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        // The count includes the skipped modules under C:\Windows.
        ++count;
        // 11 is the length of "C:\Windows\", compared without regard to case.
        if (_wcsnicmp(entry.szExePath, L"C:\\Windows\\", 11) == 0) continue;
        char head[64];
        snprintf(head, sizeof head, "  %08lX %8lu KB ", AddressValue(entry.modBaseAddr),
                 static_cast<unsigned long>(entry.modBaseSize >> 10));
        char utf8[Utf8Capacity];
        WideToUtf8(entry.szExePath, utf8, sizeof utf8);
        LogLine("%s%s", head, utf8);
    }
    CloseHandle(snapshot);
    LogLine("%s: %d modules in total", prefix, count);
}
