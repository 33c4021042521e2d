/*
 * Starts a child with stdout and stderr merged into one pipe. It polls the pipe and the process
 * together until the child ends or the timeout passes, then reports the exit code, the output and
 * whether the emulator ended the run. QuoteArgument builds the command line that RunProcess hands
 * to CreateProcessW.
 */
#include "Process.h"

std::wstring QuoteArgument(const std::wstring& argument) {
    // An argument without spaces, tabs, newlines or quotes goes in bare. An empty one is still
    // quoted as "", or the child would see no argument at all.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    // Backslashes are literal except before a quote, where they must be doubled.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are doubled, and one more escapes the quote, so a\"b
            // becomes "a\\\"b".
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

namespace {

// Moves whatever the pipe holds now into out without blocking.
void DrainPipe(HANDLE pipe, std::string& out) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
        char buffer[4096];
        DWORD got = 0;
        DWORD want = available < sizeof(buffer) ? available : static_cast<DWORD>(sizeof(buffer));
        if (!ReadFile(pipe, buffer, want, &got, nullptr) || got == 0) return;
        out.append(buffer, got);
    }
}

}  // namespace

ProcessResult RunProcess(const std::wstring& exe, const std::vector<std::wstring>& args, DWORD timeoutMs,
                         const std::wstring& workDir) {
    ProcessResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) return result;
    // Only the write end is inherited; the read end stays with this process.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = QuoteArgument(exe);
    for (const std::wstring& arg : args) commandLine += L" " + QuoteArgument(arg);
    // CreateProcessW may write into its command-line buffer, so it gets a writable copy that ends
    // in a terminator.
    std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info{};
    BOOL created = CreateProcessW(exe.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  workDir.empty() ? nullptr : workDir.c_str(), &startup, &info);
    const DWORD createError = created ? 0 : GetLastError();
    // The parent's copy of the write end is closed at once, so only the child and what it starts
    // hold it.
    CloseHandle(writeEnd);
    if (!created) {
        CloseHandle(readEnd);
        result.output = "CreateProcessW failed: error " + std::to_string(createError);
        return result;
    }
    result.started = true;
    CloseHandle(info.hThread);

    // Polling instead of a blocking read: a blocking read would also wait for grandchildren that
    // inherited the pipe, and a full pipe must never stall the child.
    DWORD start = GetTickCount();
    for (;;) {
        DrainPipe(readEnd, result.output);
        if (WaitForSingleObject(info.hProcess, 20) == WAIT_OBJECT_0) break;
        // The unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
        if (GetTickCount() - start >= timeoutMs) {
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, 5000);
            result.timedOut = true;
            break;
        }
    }
    // A last drain picks up whatever was written between the final poll and the exit.
    DrainPipe(readEnd, result.output);
    GetExitCodeProcess(info.hProcess, &result.exitCode);
    result.emulatorCrashed = result.output.find(EmulatorCrashText) != std::string::npos;
    CloseHandle(info.hProcess);
    CloseHandle(readEnd);
    return result;
}
