// The timed object dump and the monitor's passes: a dump due within the start-up watch is taken once,
// even when the monitor's last pass of the watch came before its time and the next one after the watch
// (a loaded machine); a dump set for after the watch is never taken. Without the game's tables the dump
// fails, which its line shows as well as a written one: what counts here is that it was taken.
#include <doctest/doctest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "LogCapture.h"
#include "monitor/StartupWatch.h"
#include "verify/BuildVerification.h"

namespace {

struct WatchCase {
    const char* name;
    bool dumpOn;
    uint32_t dumpMs;
    uint32_t watchMs;
    std::initializer_list<uint32_t> passesInWatch;  // elapsed ms of the monitor's passes within the watch
    int dumpsExpected;
};

const WatchCase WatchCases[] = {
    {"due within the watch, a pass reaches its time", true, 1000, 2000, {0, 900, 1000, 1900}, 1},
    {"due within the watch, the last pass before its time", true, 1000, 2000, {0, 900}, 1},
    {"due within the watch, no pass at all in the watch", true, 1000, 2000, {}, 1},
    {"due when the watch ends: after it", true, 2000, 2000, {0, 1900}, 0},
    {"due after the watch", true, 3000, 2000, {0, 900, 1900}, 0},
    {"dump off", false, 1000, 2000, {0, 900}, 0},
};

int TimedDumpLines(const LogCapture& log) {
    int lines = 0;
    for (const std::string& line : log.Messages()) {
        if (line.rfind("dev: object dump written in ", 0) == 0 || line.rfind("dev: object dump FAILED in ", 0) == 0) ++lines;
    }
    return lines;
}

}  // namespace

TEST_CASE("start-up watch: a timed dump due within the watch is taken once, however late the monitor's passes") {
    const bool verified = BuildVerified.load();
    BuildVerified.store(true);
    for (const WatchCase& c : WatchCases) {
        CAPTURE(c.name);
        LogCapture log;
        MonitorOptions options;
        options.ObjectDump = c.dumpOn;
        options.ObjectDumpMs = c.dumpMs;
        options.WatchMs = c.watchMs;
        options.ModuleListMs = c.watchMs + 1000;  // no module lists in these passes
        StartupWatch watch;
        BeginStartupWatch(watch, options);
        watch.DirectInputSeen = true;  // its check reads the game's device pointer, which this program lacks
        for (uint32_t elapsed : c.passesInWatch) CheckMilestones(watch, options, elapsed);
        for (int pass = 0; pass < 3; ++pass) TakeOverdueDump(watch, options);  // the passes after the watch
        CHECK(TimedDumpLines(log) == c.dumpsExpected);
    }
    BuildVerified.store(verified);
}
