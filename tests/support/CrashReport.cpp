/*
 * Installs a process-wide unhandled-exception filter that writes one line to the stderr handle and
 * then ends the process with the exception code as its exit status. The line holds the exception
 * code, the faulting address, the thread id and, for an access violation, the access kind and
 * target address. EndOnCrash stores the program name used in that line.
 */
#include "CrashReport.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

const char* Program = "test program";

// Only calls that need no heap and no lock another thread may hold: the crash may have broken either.
LONG WINAPI EndProcess(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    char line[256];
    int length = std::snprintf(line, sizeof line, "%s: crashed: unhandled exception %08lX at %08lX on thread %lu",
                               Program, static_cast<unsigned long>(record->ExceptionCode),
                               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)),
                               static_cast<unsigned long>(GetCurrentThreadId()));
    // Appending only when the first snprintf fitted keeps line + length inside the buffer.
    // ExceptionInformation[0] is 1 for a write; any other value prints as read.
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2 && length > 0 &&
        length < static_cast<int>(sizeof line)) {
        length += std::snprintf(line + length, sizeof line - static_cast<size_t>(length), " (%s of %08lX)",
                                record->ExceptionInformation[0] == 1 ? "write" : "read",
                                static_cast<unsigned long>(record->ExceptionInformation[1]));
    }
    // Leaves room for the newline; a truncated line, whose snprintf length is the untruncated
    // size, is not written at all.
    if (length > 0 && length < static_cast<int>(sizeof line) - 1) {
        line[length++] = '\n';
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    }
    // Ends the process here, so the return below is never reached.
    TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndOnCrash(const char* program) {
    Program = program;
    SetUnhandledExceptionFilter(&EndProcess);
}
