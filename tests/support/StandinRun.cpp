/*
 * Runs OrvaneStandin.exe and asi_loader.exe through RunProcess with one shared timeout, and judges
 * and describes how each run ended. InstallBuiltPlugin copies the plug-in and writes its INI into
 * a game folder, and StandinGame::Play then runs the game there and reads the plug-in's log.
 */
#include "StandinRun.h"

#include <cstdio>

#include "PluginLog.h"

std::wstring StandinExe() { return BuildFile(L"standin\\app\\OrvaneStandin.exe"); }

std::wstring AsiLoaderExe() { return BuildFile(L"tests\\asi_loader.exe"); }

ProcessResult RunStandin(const std::vector<std::wstring>& args) {
    return RunProcess(StandinExe(), args, ChildRunTimeoutMs);
}

ProcessResult RunAsiLoader(const std::vector<std::wstring>& args, const std::wstring& workDir) {
    return RunProcess(AsiLoaderExe(), args, ChildRunTimeoutMs, workDir);
}

bool ExitedWith(const ProcessResult& run, DWORD expectedExit) {
    // A run that the emulator ended does not count, even when its exit code matches.
    return run.started && !run.timedOut && !run.emulatorCrashed && run.exitCode == expectedExit;
}

std::string RunReport(const ProcessResult& run) {
    char head[128];
    // The checks follow the ways a run can fail in order, so a timed-out run is reported as such
    // and not by its exit code of 1.
    if (!run.started) {
        std::snprintf(head, sizeof(head), "the child process did not start");
    } else if (run.timedOut) {
        std::snprintf(head, sizeof(head), "still running after %lu s, terminated", ChildRunTimeoutMs / 1000);
    } else if (run.emulatorCrashed) {
        std::snprintf(head, sizeof(head), "ended by the emulator (\"%s\"), exit code %lu (0x%08lX)", EmulatorCrashText,
                      run.exitCode, run.exitCode);
    } else {
        std::snprintf(head, sizeof(head), "exit code %lu (0x%08lX)", run.exitCode, run.exitCode);
    }
    return std::string(head) + "; its output and Wine's:\n" + run.output;
}

std::vector<std::wstring> QuietStartupOptions() {
    return {L"--clr-delay-ms", L"-1", L"--d3d9-delay-ms", L"-1", L"--window-delay-ms", L"-1",
            L"--patch-getcursorpos", L"0", L"--di-delay-ms", L"-1"};
}

std::string MouseScript(const std::vector<std::pair<int, int>>& frames) {
    std::string text;
    for (const auto& f : frames) text += std::to_string(f.first) + "," + std::to_string(f.second) + "\r\n";
    return text;
}

bool InstallBuiltPlugin(const TempFolder& folder, const std::string& ini) {
    // The folder is checked first, because an empty path would make File give "\name" at the root
    // of the current drive.
    return !folder.Path().empty() && CopyFileOver(WindowsPath(ORVANE_ASI_PATH), folder.File(L"OrvaneRawMouseFix.asi")) &&
           WriteWholeFile(folder.File(L"orvane-raw-mouse-fix.ini"), ini);
}

bool StandinGame::InstallPlugin(const std::string& ini) const { return InstallBuiltPlugin(folder, ini); }

void StandinGame::Play(std::vector<std::wstring> args) {
    // The game folder comes first, and the caller's arguments follow it.
    args.insert(args.begin(), {L"--game-dir", folder.Path()});
    process = RunStandin(args);
    // The log is read however the run ended; a missing log gives an empty list.
    log = LogMessages(File(L"orvane-raw-mouse-fix.log"));
}
