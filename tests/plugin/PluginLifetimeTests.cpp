// The plug-in's code against the loader's FreeLibrary: whatever the game may still call into (a hook in
// a table, an exception handler) keeps the module mapped, and nothing the unloaded module registered is
// left behind for the game to trip over.
#include <doctest/doctest.h>

#include "PluginLog.h"
#include "StandinRun.h"

#include <string>
#include <vector>

namespace {

// The stand-in plays on after the loader frees the plug-in once its monitor has ended.
void RunAndUnload(StandinGame& run, const std::string& ini, const std::vector<std::wstring>& extra) {
    REQUIRE(run.InstallPlugin(ini));
    std::vector<std::wstring> args = {L"--verbose", L"--mouse-const", L"3,-2", L"--frame-sleep-ms", L"5", L"--run-ms",
                                      L"2000", L"--unload-asi-when", L"monitor: done", L"--frames-after-unload", L"120"};
    args.insert(args.end(), extra.begin(), extra.end());
    run.Play(args);
    REQUIRE_FINISHED(run.process);
}

bool OutputHas(const StandinGame& run, const std::string& text) { return run.process.output.find(text) != std::string::npos; }

}  // namespace

TEST_CASE("unload: a partly installed fix keeps the module mapped after the monitor ends, and the game plays on") {
    StandinGame run(L"unload");
    // Row 1 taken by another plug-in after the build check: the fix is NOT installed, the other hooks are in place, and the
    // monitor ends after its watch because nothing else keeps it.
    RunAndUnload(run, "[Probe]\r\nMonitorSeconds=1\r\n", {L"--prehook-late-slot", L"0x130"});
    INFO(run.process.output);
    CHECK(FindLine(run.log, "fix: NOT installed: updateInput NOT hooked, GetTweakYaw hooked") >= 0);
    CHECK(FindLine(run.log, "monitor: done") >= 0);
    CHECK(OutputHas(run, "OrvaneRawMouseFix.asi freed by the loader; still mapped: yes"));
    CHECK(OutputHas(run, "unload: the stand-in's own exception after the unload was handled 1 time(s)"));
    CHECK_EXIT(run.process, 0);
}

TEST_CASE("unload: after a timed dump with the fix off, the freed module leaves no exception handler behind") {
    StandinGame run(L"unload");
    RunAndUnload(run, "[Probe]\r\nMonitorSeconds=2\r\n[Fix]\r\nEnabled=0\r\n[Dev]\r\nObjectDump=1\r\nObjectDumpAtSeconds=1\r\n",
                 {L"--dump-scene", L"realistic"});
    INFO(run.process.output);
    CHECK(FindLine(run.log, "dev: object dump written in ") >= 0);
    CHECK(FindLine(run.log, "monitor: done") >= 0);
    CHECK(OutputHas(run, "OrvaneRawMouseFix.asi freed by the loader; still mapped: no"));
    CHECK(OutputHas(run, "unload: the stand-in's own exception after the unload was handled 1 time(s)"));
    CHECK_EXIT(run.process, 0);
}
