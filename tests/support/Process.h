// Runs a child process with arguments and a timeout, and collects its exit code and its output.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct ProcessResult {
    bool started = false;     // CreateProcessW succeeded
    bool timedOut = false;    // the child was still running at the timeout and has been terminated
    DWORD exitCode = 0;       // the child's exit code (1 after a timeout)
    std::string output;       // everything the child wrote to stdout and stderr, in arrival order
};

// Quotes one argument so that the child's CommandLineToArgvW / CRT parsing gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);

// Starts exe with the arguments (quoted as needed), stdout and stderr into one pipe, and waits for it
// at most timeoutMs. workDir empty means the caller's current folder. Output written by grandchildren
// that outlive the child is not waited for.
ProcessResult RunProcess(const std::wstring& exe, const std::vector<std::wstring>& args, DWORD timeoutMs,
                         const std::wstring& workDir = std::wstring());
