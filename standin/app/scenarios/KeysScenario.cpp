/*
 * Reads the key-press and focus options into options.keys and options.focusAways and turns them
 * into start-up events for the main thread's timeline. Each key press becomes a KeyDown at its
 * time and a KeyUp hold milliseconds later, both carrying the virtual key. Each focus-away becomes
 * one FocusAway event carrying its duration. The --keys-after-log, --keys-up-after-poll and
 * --window-only values are only stored here.
 */
#include "KeysOptions.h"

#include "OptionValues.h"
#include "Options.h"
#include "Scenario.h"

namespace {

// "VK@MS" (held 200 ms, long enough for a polling reader to see the key down) or "VK@MS:DUR".
bool AddKey(const std::wstring& text, bool hold, std::vector<KeyPress>& keys) {
    KeyPress key;
    // --key keeps this 200 ms hold; --key-hold replaces it with its DUR.
    key.holdMs = 200;
    std::vector<std::wstring> f;
    if (!SplitExactly(text, L'@', 2, f) || !ParseWhole(f[0], FirstKey, LastKey, key.virtualKey)) return false;
    std::vector<std::wstring> when;
    // For "0x77@1000:500" under --key-hold, f is {"0x77", "1000:500"}, which gives atMs 1000 and
    // holdMs 500. DUR must be at least 1, so the key-up comes after the key-down.
    const bool ok = hold ? SplitExactly(f[1], L':', 2, when) && ParseWhole(when[0], 0, LongestMs, key.atMs) &&
                               ParseWhole(when[1], 1, LongestMs, key.holdMs)
                         : ParseWhole(f[1], 0, LongestMs, key.atMs);
    // A key is added only when every field parsed.
    if (ok) keys.push_back(key);
    return ok;
}

bool AddFocusAway(const std::wstring& text, std::vector<FocusAway>& list) {
    FocusAway away;
    std::vector<std::wstring> f;
    // A zero duration is rejected; the start time may be 0.
    if (!SplitExactly(text, L':', 2, f) || !ParseWhole(f[0], 0, LongestMs, away.atMs) ||
        !ParseWhole(f[1], 1, LongestMs, away.durationMs))
        return false;
    list.push_back(away);
    return true;
}

const std::vector<OptionRow> Rows = {
    {KeysSection, "--key", "VK@MS", "press VK (e.g. 0x77) at MS for 200 ms (SendInput; may repeat)",
     [](auto& o, auto& v) { return AddKey(v, false, o.keys); }},
    {KeysSection, "--key-hold", "VK@MS:DUR", "hold VK down from MS for DUR ms (may repeat)",
     [](auto& o, auto& v) { return AddKey(v, true, o.keys); }},
    {KeysSection, "--focus-away", "MS:DUR", "a second stand-in window takes the foreground at MS for DUR ms",
     [](auto& o, auto& v) { return AddFocusAway(v, o.focusAways); }},
    {KeysSection, "--keys-after-log", "TEXT",
     "keys and --focus-away wait until the plug-in's log holds TEXT (at most\n"
     "120 s), then keep their spacing",
     [](auto& o, auto& v) { return ParseLogText(v, o.keysAfterLog); }},
    {KeysSection, "--keys-up-after-poll", nullptr,
     "a key goes up only once the plug-in has polled it down, and down again\n"
     "only once it has polled the release (at most 10 s late each); later\n"
     "events keep their spacing",
     [](auto& o, auto&) { o.keysUpAfterPoll = true; return true; }},
    {KeysSection, "--window-only", nullptr, "only show a window (used by --focus-away), for --run-ms",
     [](auto& o, auto&) { o.windowOnly = true; return true; }},
};

void AddEvents(const StandinOptions& options, std::vector<TimedEvent>& events) {
    for (const KeyPress& key : options.keys) {
        events.push_back(TimedEvent{key.atMs, EventKind::KeyDown, static_cast<int>(key.virtualKey)});
        // With atMs 1000 and holdMs 200, the key goes up at 1200 ms.
        events.push_back(TimedEvent{key.atMs + key.holdMs, EventKind::KeyUp, static_cast<int>(key.virtualKey)});
    }
    for (const FocusAway& away : options.focusAways) {
        events.push_back(TimedEvent{away.atMs, EventKind::FocusAway, away.durationMs});
    }
}

}  // namespace

const Scenario KeysScenario = {
    .name = "keys",
    .options = &Rows,
    .addEvents = AddEvents,
};
