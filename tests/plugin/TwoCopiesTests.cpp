// Two copies of the plug-in in one game, as players leave them: one beside the game's .exe, one in
// scripts\. The copy loaded first works as if it were alone but for one line naming the other; the other
// says so in one line of its own log and stays off before it reads the INI or the game. A claim that
// another program left holding a value of its own keeps no copy off.
#include "CameraFixRun.h"

#include <cstdio>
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

// What the working copy's log says of the copy that stayed off.
std::string LaterCopyLine(const std::wstring& second) {
    return "attach: another copy of the plug-in was loaded later and stays off: " + WideToUtf8Text(second) +
           "; keep only one of the two";
}

// A game folder with the plug-in beside the .exe and a second copy of it in scripts\, each with an INI
// that ends the start-up watch soon; returns the scripts folder.
std::wstring GameWithScriptsCopy(GameRun& run) {
    const char* const ini = "[Probe]\r\nMonitorSeconds=1\r\n";
    StartGameFolder(run, ini);
    const std::wstring scripts = run.File(L"scripts");
    REQUIRE(CreateDirectoryW(scripts.c_str(), nullptr));
    REQUIRE(CopyFileOver(run.File(L"OrvaneRawMouseFix.asi"), scripts + L"\\OrvaneRawMouseFix.asi"));
    REQUIRE(WriteWholeFile(scripts + L"\\orvane-raw-mouse-fix.ini", ini));
    return scripts;
}

const char* const InstalledLine =
    "fix: installed: updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, axis "
    "accumulate hooked, aimer hooked";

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
        const std::wstring scripts = GameWithScriptsCopy(run);
        const std::wstring topAsi = run.File(L"OrvaneRawMouseFix.asi");
        const std::wstring scriptsAsi = scripts + L"\\OrvaneRawMouseFix.asi";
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
        CHECK(FindLine(working, InstalledLine) > 0);
        // ... but for the one line that names the copy that stayed off.
        const int later = FindLine(working, "attach: another copy");
        REQUIRE(later > 0);
        CHECK(working[static_cast<size_t>(later)] == LaterCopyLine(second));
        CHECK(FindLine(working, "attach: another copy", later + 1) == -1);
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

TEST_CASE("a copy claim holding a foreign value keeps no copy off, and the first copy then holds the claim") {
    // Nothing is mapped at 0x12345678; 0x400000 is the game's own .exe, a module that is no plug-in.
    const char* const values[] = {"0x12345678", "0x00400000"};
    for (const char* value : values) {
        CAPTURE(value);
        GameRun run;
        const std::wstring scripts = GameWithScriptsCopy(run);
        const std::wstring first = run.File(L"OrvaneRawMouseFix.asi");
        const std::wstring second = scripts + L"\\OrvaneRawMouseFix.asi";
        RunGame(run, {L"--foreign-copy-claim", Utf8ToWide(value), L"--asi", first, L"--asi", second, L"--mouse-const",
                      L"3,0", L"--frames", L"40", L"--frame-sleep-ms", L"4", L"--frames-after-log", L"fix: installed"});
        const std::vector<std::string> stayedOff = LogMessages(scripts + L"\\orvane-raw-mouse-fix.log");
        INFO("first copy's log:\n" << run.Log() << "\nsecond copy's log:\n" << Joined(stayedOff));

        const unsigned long foreign = std::stoul(value, nullptr, 16);
        char line[160];
        snprintf(line, sizeof line,
                 "attach: cannot check for another copy of the plug-in (the claim holds a foreign value 0x%08lX); this "
                 "copy goes on",
                 foreign);
        const int claimLine = FindLine(run.log, line);
        CHECK(claimLine > 0);
        CHECK(FindLine(run.log, InstalledLine) > claimLine);
        CHECK(FindLine(run.log, LaterCopyLine(second)) > claimLine);
        CHECK(FindLine(stayedOff, SecondCopyLine(first, second)) > 0);
        CHECK(FindLine(stayedOff, "fix:") == -1);
    }
}
