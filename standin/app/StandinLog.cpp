#include "StandinLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {
bool Verbose = false;          // --verbose; set once before any other thread starts
LONGLONG ClockStart = 0;       // performance counter at StartClock
LONGLONG ClockFrequency = 1;   // counter ticks per second
CRITICAL_SECTION ConsoleLock;  // keeps lines of the game thread and the main thread whole
bool ConsoleLockReady = false; // initialised by StartClock

// Text longer than the 1023 characters the buffer holds is cut short by vsnprintf. Formatting
// happens outside the lock, so only the write and flush are serialised.
void WriteLine(FILE* stream, const char* prefix, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    // Before StartClock the lock is not initialised, so early lines go out unlocked.
    if (ConsoleLockReady) EnterCriticalSection(&ConsoleLock);
    std::fprintf(stream, "%s%s\n", prefix, text);
    std::fflush(stream);
    if (ConsoleLockReady) LeaveCriticalSection(&ConsoleLock);
}
}  // namespace

void SetVerbose(bool verbose) { Verbose = verbose; }

void StartClock() {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    // A frequency that is zero or negative becomes 1, so the division in ElapsedMs can never be by
    // zero.
    ClockFrequency = value.QuadPart > 0 ? value.QuadPart : 1;
    QueryPerformanceCounter(&value);
    ClockStart = value.QuadPart;
    InitializeCriticalSection(&ConsoleLock);
    ConsoleLockReady = true;
}

int ElapsedMs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Multiplying before dividing keeps whole milliseconds. For example, a 10,000,000 Hz counter
    // that advanced 25,000,000 ticks gives 2500.
    return static_cast<int>((now.QuadPart - ClockStart) * 1000 / ClockFrequency);
}

void Step(const char* format, ...) {
    if (!Verbose) return;
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "[%6d ms] ", ElapsedMs());
    va_list args;
    va_start(args, format);
    WriteLine(stdout, prefix, format, args);
    va_end(args);
}

void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(stderr, "OrvaneStandin: error: ", format, args);
    va_end(args);
}

std::string Utf8(const std::wstring& text) {
    // Empty text returns at once, since a zero-length conversion reports failure.
    if (text.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    // A failed conversion shows as "?" rather than an empty field.
    if (length <= 0) return "?";
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], length, nullptr,
                        nullptr);
    return out;
}
