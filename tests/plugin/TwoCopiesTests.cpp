// Two copies of the plug-in in one game, as players leave them: one beside the game's .exe, one in
// scripts\. The copy loaded first works as if it were alone; the other says so in one line of its own log
// and stays off before it reads the INI or the game.
#include "CameraFixRun.h"

#include <string>
#include <vector>

using namespace camerafix;

namespace {

// Everything a copy that went on would write after its attach lines.
const char* const WorkingCopyLines[] = {"monitor:", "config:", "exe:", "signature", "fix:", "dev:", "hotkey:"};

std::string SecondCopyLine(const std::wstring& first, const std::wstring& second) {
    return "attach: another copy of the plug-in already works in this game: " + WideToUtf8Text(first) +
           "; this copy (" + WideToUtf8Text(second) + ") stays off and touches nothing; keep only one of the two";
}

}  // namespace

TEST_CASE("two copies in one game: the first loaded works, the second names both and stays off, in either order") {
    struct Case {
        const char* name;
        bool scriptsFirst;
    };
    const Case cases[] = {{"exe folder first, then scripts", false}, {"scripts first, then the exe folder", true}};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        GameRun run;
        StartGameFolder(run, "[Probe]\r\nMonitorSeconds=1\r\n");
        const std::wstring scripts = run.File(L"scripts");
        REQUIRE(CreateDirectoryW(scripts.c_str(), nullptr));
        const std::wstring topAsi = run.File(L"OrvaneRawMouseFix.asi");
        const std::wstring scriptsAsi = scripts + L"\\OrvaneRawMouseFix.asi";
        REQUIRE(CopyFileOver(topAsi, scriptsAsi));
        REQUIRE(WriteWholeFile(scripts + L"\\orvane-raw-mouse-fix.ini", "[Probe]\r\nMonitorSeconds=1\r\n"));
        const std::wstring first = c.scriptsFirst ? scriptsAsi : topAsi;
        const std::wstring second = c.scriptsFirst ? topAsi : scriptsAsi;

        // Loaded back to back, as a loader does: the second attaches while the first copy's monitor starts.
        RunGame(run, {L"--asi", first, L"--asi", second, L"--mouse-const", L"3,0", L"--frames", L"40",
                      L"--frame-sleep-ms", L"4", L"--frames-after-log", L"fix: installed"});
        const std::wstring firstFolder = first.substr(0, first.find_last_of(L'\\'));
        const std::wstring secondFolder = second.substr(0, second.find_last_of(L'\\'));
        const std::vector<std::string> working = LogMessages(firstFolder + L"\\orvane-raw-mouse-fix.log");
        const std::vector<std::string> stayedOff = LogMessages(secondFolder + L"\\orvane-raw-mouse-fix.log");
        INFO("first copy's log:\n" << Joined(working) << "\nsecond copy's log:\n" << Joined(stayedOff));

        // The first copy: exactly as alone.
        CHECK(FindLine(working, "attach: plugin " + WideToUtf8Text(first)) > 0);
        CHECK(FindLine(working, "signatures: all match") > 0);
        CHECK(FindLine(working, "fix: installed: updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, "
                                "automatic moves hooked, axis accumulate hooked, aimer hooked") > 0);
        CHECK(FindLine(working, "attach: another copy") == -1);
        CHECK(run.results.summary.at("convention_faults") == "0");
        CHECK(run.results.At(run.results.frames.size() - 1, "stock_rows") == 0);

        // The second copy: its attach lines, the one line naming both files, then only what the loader and
        // the end of the process make it write: nothing that reading its INI or the game would.
        const int named = FindLine(stayedOff, "attach: clr.dll ");
        REQUIRE(named > 0);
        CHECK(stayedOff[2] == "attach: plugin " + WideToUtf8Text(second));
        REQUIRE(stayedOff.size() >= static_cast<size_t>(named + 2));
        CHECK(stayedOff[named + 1] == SecondCopyLine(first, second));
        for (const char* head : WorkingCopyLines) CHECK(FindLine(stayedOff, head) == -1);
        for (size_t i = named + 2; i < stayedOff.size(); ++i)
            CHECK((stayedOff[i] == "InitializeASI: called by the loader" || stayedOff[i] == "detach: process exit"));
        MESSAGE("second copy: " << stayedOff[named + 1]);
    }
}
