// Running the stand-in game and the test loader as child processes, the same way in every test program
// and benchmark: one timeout for every run, one check of how a run ended, and one report of a failed
// run that shows its exit code and everything the child and Wine wrote to stdout and stderr.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

#include "Process.h"
#include "TestSupport.h"

// Every child run gets this long. Every Windows instruction is emulated here and two cores are shared
// by several test programs, so a run that takes seconds alone can take minutes; only a hang reaches it.
constexpr DWORD ChildRunTimeoutMs = 600000;

// The built programs, as Windows paths.
std::wstring StandinExe();
std::wstring AsiLoaderExe();

// OrvaneStandin.exe with the arguments, run to its end (or to the timeout).
ProcessResult RunStandin(const std::vector<std::wstring>& args);
// tests\asi_loader.exe with the arguments, in workDir (empty: the current folder).
ProcessResult RunAsiLoader(const std::vector<std::wstring>& args, const std::wstring& workDir = std::wstring());

// True when the child started, ended by itself before the timeout (not by the emulator), and returned
// expectedExit.
bool ExitedWith(const ProcessResult& run, DWORD expectedExit);
// How the run ended ("exit code 7", "did not start", "still running after 600 s, terminated"), then
// everything it wrote.
std::string RunReport(const ProcessResult& run);

// The checks of a run's end for doctest test programs; each shows RunReport when it fails.
#define REQUIRE_FINISHED(run) REQUIRE_MESSAGE(((run).started && !(run).timedOut && !(run).emulatorCrashed), RunReport(run))
#define CHECK_EXIT(run, expectedExit) CHECK_MESSAGE(ExitedWith((run), (expectedExit)), RunReport(run))
#define REQUIRE_EXIT(run, expectedExit) REQUIRE_MESSAGE(ExitedWith((run), (expectedExit)), RunReport(run))

// The built plug-in as "OrvaneRawMouseFix.asi" in folder and the INI beside it; false when a file failed.
bool InstallBuiltPlugin(const TempFolder& folder, const std::string& ini);

// The start-up events a plug-in looks for (CLR, d3d9, window, GetCursorPos patches, DirectInput), all
// switched off: only the image and the game thread. Options to append to a stand-in command line.
std::vector<std::wstring> QuietStartupOptions();

// A mouse script for --mouse: one "x,y" line of counts per frame.
std::string MouseScript(const std::vector<std::pair<int, int>>& frames);

// A fresh game folder for one stand-in run: the built plug-in and its INI go in, the stand-in runs with
// --game-dir set to it, and the plug-in's log messages are read after the run.
struct StandinGame {
    explicit StandinGame(const wchar_t* tag) : folder(tag) {}
    TempFolder folder;
    ProcessResult process;
    std::vector<std::string> log;  // the plug-in's log messages (PluginLog.h), empty without a log
    std::wstring File(const wchar_t* name) const { return folder.File(name); }
    // InstallBuiltPlugin into this folder.
    bool InstallPlugin(const std::string& ini) const;
    // args after "--game-dir <folder>"; then the log is read. Check the end with REQUIRE_FINISHED or
    // CHECK_EXIT / REQUIRE_EXIT.
    void Play(std::vector<std::wstring> args);
};
