// The built plug-in loaded by a minimal ASI loader in its own process, as a game's loader would.
#include <doctest/doctest.h>

#include "PluginLog.h"
#include "StandinRun.h"

#include <string>
#include <vector>

namespace {

constexpr char QuickIni[] = "[Probe]\r\nMonitorSeconds=0\r\n";

// A plug-in folder with the built .asi and an INI file in it.
std::wstring InstallPlugin(const TempFolder& folder, const std::string& ini) {
    REQUIRE(InstallBuiltPlugin(folder, ini));
    return folder.File(L"OrvaneRawMouseFix.asi");
}

ProcessResult RunLoader(const std::wstring& asi, const std::vector<std::wstring>& extra) {
    std::vector<std::wstring> args{asi};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunAsiLoader(args);
}

}  // namespace

TEST_CASE("loaded by a loader: banner, attach lines, one InitializeASI line, monitor end and unload") {
    TempFolder folder(L"loader");
    const std::wstring asi = InstallPlugin(folder, QuickIni);
    const std::wstring log = folder.File(L"orvane-raw-mouse-fix.log");
    const std::vector<std::wstring> run{L"--init", L"2", L"--wait-for", log, L"monitor: done", L"--free"};

    ProcessResult first = RunLoader(asi, run);
    REQUIRE_EXIT(first, 0);
    ProcessResult second = RunLoader(asi, {L"--wait-for", log, L"monitor: done", L"--free"});
    REQUIRE_EXIT(second, 0);

    const std::vector<std::string> lines = LogMessages(log);
    REQUIRE(lines.size() > 20);
    // Each run opens with an empty line and its banner; the second run appended to the first.
    CHECK(lines[0].empty());
    CHECK(lines[1].rfind("=== OrvaneRawMouseFix 1.0.1 (raw mouse camera) ", 0) == 0);
    CHECK(lines[1].find(" pid ") != std::string::npos);
    CHECK(lines[1].size() >= 4);
    CHECK(lines[1].compare(lines[1].size() - 4, 4, " ===") == 0);
    CHECK(CountStartingWith(lines, "=== OrvaneRawMouseFix 1.0.1") == 2);

    const std::string pluginPath = WideToUtf8Text(asi);
    CHECK(lines[2] == "attach: plugin " + pluginPath);
    CHECK(lines[3] == "attach: process " + WideToUtf8Text(AsiLoaderExe()));
    const char* modules[] = {"dinput8.dll ", "winmm.dll ", "version.dll ", "d3d9.dll ", "mscoree.dll ",
                             "mscorwks.dll ", "clr.dll "};
    for (int i = 0; i < 7; ++i) CHECK(lines[4 + i].rfind(std::string("attach: ") + modules[i], 0) == 0);

    CHECK(CountStartingWith(lines, "InitializeASI: called by the loader") == 1);  // two calls, one line
    CHECK(FindLine(lines, "monitor: started (Fix Enabled=1 Hotkeys=1 Diagnostics=0; InitializeASI called: ") > 0);
    CHECK(FindLine(lines, "exe: unknown executable or build: the fix stays off, no game memory is read") > 0);
    CHECK(CountStartingWith(lines, "signature ") == 0);
    // MonitorSeconds=0 and nothing to keep it: the first pass ends the monitor, with no watch at all.
    CHECK(CountStartingWith(lines, "monitor: done") == 2);
    CHECK(FindLine(lines, "milestone:") == -1);
    CHECK(FindLine(lines, "monitor: start-up watch done") == -1);
    CHECK(CountStartingWith(lines, "detach: FreeLibrary") == 2);
    // The second run never called InitializeASI: its monitor says so.
    const int secondRun = FindLine(lines, "=== OrvaneRawMouseFix", 2);
    REQUIRE(secondRun > 0);
    CHECK(FindLine(lines, "monitor: started (Fix Enabled=1 Hotkeys=1 Diagnostics=0; InitializeASI called: not yet)",
                   secondRun) > secondRun);
    CHECK(lines.back() == "detach: FreeLibrary");
}

TEST_CASE("a folder that cannot take the log: the log goes under LOCALAPPDATA, the INI still comes from the plug-in") {
    TempFolder folder(L"fallback");
    TempFolder appData(L"appdata");
    const std::wstring asi = InstallPlugin(folder, "[Probe]\r\nMonitorSeconds=0\r\n[Sensitivity]\r\nGlobal=2.5\r\n");
    // A folder in the way of the log file makes it impossible to open in the plug-in's folder.
    REQUIRE(CreateDirectoryW(folder.File(L"orvane-raw-mouse-fix.log").c_str(), nullptr));
    const std::wstring fallbackLog = appData.Path() + L"\\OrvaneRawMouseFix\\orvane-raw-mouse-fix.log";

    ProcessResult run = RunLoader(asi, {L"--env", L"LOCALAPPDATA=" + appData.Path(), L"--wait-for", fallbackLog,
                                        L"monitor: done", L"--free"});
    REQUIRE_EXIT(run, 0);
    const std::vector<std::string> lines = LogMessages(fallbackLog);
    // Right after the banner: this is the fallback, why, and where the plug-in really is.
    REQUIRE(lines.size() > 3);
    const std::string why = "log: this is the fallback log: the plug-in's folder could not take orvane-raw-mouse-fix.log (error ";
    const std::string where = "); the plug-in and its INI are in " + WideToUtf8Text(folder.Path());
    CHECK(lines[2].rfind(why, 0) == 0);
    CHECK(lines[2].size() > why.size() + where.size());
    CHECK(lines[2].compare(lines[2].size() - where.size(), where.size(), where) == 0);
    CHECK(lines[2].compare(why.size(), 2, "0)") != 0);
    CHECK(lines[3] == "attach: plugin " + WideToUtf8Text(asi));
    CHECK(FindLine(lines, "config: Global=2.500 ") > 0);
    CHECK(lines.back() == "detach: FreeLibrary");
}

TEST_CASE("[Log] Enable=0: the switch-off line is the last line of the run") {
    TempFolder folder(L"logoff");
    const std::wstring asi = InstallPlugin(folder, "[Log]\r\nEnable=0\r\n[Probe]\r\nMonitorSeconds=0\r\n");
    const std::wstring log = folder.File(L"orvane-raw-mouse-fix.log");
    ProcessResult run = RunLoader(asi, {L"--init", L"1", L"--wait-for", log, L"log: disabled by [Log] Enable=0"});
    REQUIRE_EXIT(run, 0);
    Sleep(500);  // the monitor goes on silently and ends; the process exit follows without a line

    const std::vector<std::string> lines = LogMessages(log);
    REQUIRE(lines.size() >= 12);
    CHECK(lines[2].rfind("attach: plugin ", 0) == 0);
    CHECK(lines.back() == "log: disabled by [Log] Enable=0");
    // Only the attach lines and, if the loader was first, its InitializeASI line come before it.
    CHECK(FindLine(lines, "monitor:") == -1);
    CHECK(FindLine(lines, "config:") == -1);
    CHECK(FindLine(lines, "detach:") == -1);
}

TEST_CASE("an INI that cannot be read says so in one line, and every setting takes its default") {
    SUBCASE("held open by another process") {
        TempFolder folder(L"ini-locked");
        const std::wstring asi = InstallPlugin(folder, "[Probe]\r\nMonitorSeconds=0\r\n[Sensitivity]\r\nGlobal=2.5\r\n");
        const std::wstring ini = folder.File(L"orvane-raw-mouse-fix.ini");
        const std::wstring log = folder.File(L"orvane-raw-mouse-fix.log");
        // No sharing at all: the plug-in's reads fail with a sharing violation (32) while this is open.
        HANDLE held = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(held != INVALID_HANDLE_VALUE);
        ProcessResult run = RunLoader(asi, {L"--wait-for", log, L"config: Global="});
        CloseHandle(held);
        REQUIRE_EXIT(run, 0);
        const std::vector<std::string> lines = LogMessages(log);
        const int started = FindLine(lines, "monitor: started (Fix Enabled=1 ");
        CHECK(started > 0);
        CHECK(FindLine(lines, "config: cannot read " + WideToUtf8Text(ini) + " (error 32); every setting at its default") ==
              started + 1);
        CHECK(FindLine(lines, "config: Global=1.000 ") > started);
    }
    SUBCASE("a plug-in folder of 236 characters: the INI path does not fit") {
        TempFolder base(L"ini-long");
        TempFolder appData(L"appdata");
        std::wstring folder = base.Path() + L"\\";
        folder.append(236 - folder.size(), L'd');
        REQUIRE(folder.size() == 236);
        REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
        const std::wstring asi = folder + L"\\OrvaneRawMouseFix.asi";
        REQUIRE(CopyFileOver(WindowsPath(ORVANE_ASI_PATH), asi));
        // The log does not fit beside the plug-in either: it goes under LOCALAPPDATA.
        const std::wstring log = appData.Path() + L"\\OrvaneRawMouseFix\\orvane-raw-mouse-fix.log";
        ProcessResult run = RunLoader(asi, {L"--env", L"LOCALAPPDATA=" + appData.Path(), L"--wait-for", log,
                                            L"config: Global="});
        REQUIRE_EXIT(run, 0);
        const std::vector<std::string> lines = LogMessages(log);
        REQUIRE(lines.size() > 2);
        CHECK(lines[2] == "log: this is the fallback log: the plug-in's folder could not take orvane-raw-mouse-fix.log "
                          "(error 206); the plug-in and its INI are in " + WideToUtf8Text(folder));
        const int started = FindLine(lines, "monitor: started (Fix Enabled=1 Hotkeys=1 Diagnostics=0; ");
        CHECK(started > 0);
        CHECK(FindLine(lines, "config: the INI path is too long; every setting at its default") == started + 1);
        CHECK(FindLine(lines, "config: Global=1.000 ") > started);
    }
}
