/*
 * Registers the "timeline" scenario. Each row in Rows parses one command-line option into a
 * start-up field of StandinOptions, and AddEvents turns those fields into timed events. The delay
 * options accept NeverMs, which drops their event. The patch delay does not accept it, so patches
 * are switched off only through the patch count.
 */
#include "TimelineOptions.h"

#include "OptionValues.h"
#include "Options.h"
#include "Scenario.h"

namespace {

constexpr int SecondPatchAfterMs = 300;  // gap between the two GetCursorPos patches

// Passes NeverMs as the lower bound, so -1 is admitted as a delay.
bool ParseDelay(const std::wstring& text, int& value) { return ParseWhole(text, NeverMs, LongestMs, value); }

const std::vector<OptionRow> Rows = {
    {StartUpSection, "--clr-delay-ms", "MS", "load the stand-in CLR module (clr.dll) at MS (default 300)",
     [](auto& o, auto& v) { return ParseDelay(v, o.clrDelayMs); }},
    {StartUpSection, "--d3d9-delay-ms", "MS", "load d3d9.dll at MS (default 300)",
     [](auto& o, auto& v) { return ParseDelay(v, o.d3d9DelayMs); }},
    {StartUpSection, "--window-delay-ms", "MS", "create the game window at MS (default 400)",
     [](auto& o, auto& v) { return ParseDelay(v, o.windowDelayMs); }},
    {StartUpSection, "--patch-getcursorpos", "0|1|2", "patch User32!GetCursorPos never, once, or twice (default 1)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 2, o.cursorPatchCount); }},
    {StartUpSection, "--patch-delay-ms", "MS", "first GetCursorPos patch at MS, a second one 300 ms later (default 500)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestMs, o.cursorPatchDelayMs); }},
    {StartUpSection, "--patches-after-log", "TEXT",
     "the first GetCursorPos patch waits until the plug-in's log holds TEXT,\n"
     "the second until the log reports the first (at most 120 s each)",
     [](auto& o, auto& v) { return ParseLogText(v, o.patchesAfterLog); }},
    {StartUpSection, "--di-delay-ms", "MS", "set the DirectInput mouse device pointer at MS (default 600)",
     [](auto& o, auto& v) { return ParseDelay(v, o.directInputDelayMs); }},
};

// Appends the events in this fixed order, not sorted by time. With --patch-getcursorpos 2 and the
// default 500 ms, patch 1 lands at 500 and patch 2 at 500 + 300 = 800; with 0 the loop adds none.
void AddEvents(const StandinOptions& options, std::vector<TimedEvent>& events) {
    auto add = [&](int atMs, EventKind kind, int argument) {
        if (atMs != NeverMs) events.push_back(TimedEvent{atMs, kind, argument});
    };
    add(options.clrDelayMs, EventKind::LoadClr, 0);
    add(options.d3d9DelayMs, EventKind::LoadD3d9, 0);
    add(options.windowDelayMs, EventKind::CreateWindow, 0);
    for (int patch = 1; patch <= options.cursorPatchCount; ++patch) {
        add(options.cursorPatchDelayMs + (patch - 1) * SecondPatchAfterMs, EventKind::PatchCursor, patch);
    }
    add(options.directInputDelayMs, EventKind::DirectInputMouse, 0);
}

}  // namespace

// Only the name, the option rows and the event builder are set; the other Scenario members keep
// their default values.
const Scenario TimelineScenario = {
    .name = "timeline",
    .options = &Rows,
    .addEvents = AddEvents,
};
