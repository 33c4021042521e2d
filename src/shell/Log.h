// The plug-in's text log: one line per call, prefixed with time of day, milliseconds since attach
// and thread id, written under LogLock in a single WriteFile.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstddef>

constexpr int LogLineCapacity = 2048;   // bytes of one formatted line, CR LF included
constexpr int Utf8Capacity = 1024;      // bytes for one wide text converted to UTF-8

extern std::atomic<bool> LogEnabled;    // true from load; cleared once by [Log] Enable=0, never set again

void LogLine(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void LogWide(const char* prefix, const wchar_t* text);
// The line of the process's exit: formatted with integers only and written only when LogLock is free at
// once. A thread the exit stopped may hold that lock or the C runtime's number-conversion lock; waiting for
// either would hang the game's exit (XP) or end it inside our detach, losing other DLLs' detach work.
void LogLineAtExit(const char* message);
double MillisecondsSinceStart();
// Opens the plug-in's log file in folder for appending; INVALID_HANDLE_VALUE on failure.
HANDLE OpenLogFile(const wchar_t* folder);
void LogNamedModules(const char* prefix);
void LogModuleSnapshot(const char* prefix);

// Converts a wide text to UTF-8 into out (capacity bytes, terminated). When the conversion fails or
// does not fit, out holds "?" and the result is false.
bool WideToUtf8(const wchar_t* text, char* out, int capacity);

// Host addresses print as eight upper-case hex digits; %p cannot do that in C99 printf mode.
inline unsigned long AddressValue(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }
