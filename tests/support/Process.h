// Runs a child process with arguments and a timeout, and collects its exit code and its output.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct ProcessResult {
    bool started = false;     // CreateProcessW succeeded
    bool timedOut = false;    // the child was still running at the timeout and has been terminated
    DWORD exitCode = 0;       // the child's exit code (1 after a timeout)
    bool emulatorCrashed = false;  // the emulator itself ended the child ("qemu: uncaught target signal")
    std::string output;       // everything the child wrote to stdout and stderr, in arrival order
};

// What qemu writes when it ends an emulated process on a signal (exit 139 for SIGSEGV in a shell): however
// complete the child's own output, that run did not end as the program ended it.
constexpr const char* EmulatorCrashText = "qemu: uncaught target signal";

// Quotes one argument so that the child's CommandLineToArgvW / CRT parsing gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);

// Starts exe with the arguments (quoted as needed), stdout and stderr into one pipe, and waits for it
// at most timeoutMs. workDir empty means the caller's current folder. Output written by grandchildren
// that outlive the child is not waited for.
ProcessResult RunProcess(const std::wstring& exe, const std::vector<std::wstring>& args, DWORD timeoutMs,
                         const std::wstring& workDir = std::wstring());
