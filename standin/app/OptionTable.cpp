/*
 * Builds the one table of command-line options, the game's own rows followed by every scenario's
 * rows, and looks rows up by name. Each row's apply lambda turns the option's text into a field of
 * StandinOptions through the shared value helpers, returning false for a bad value. The two small
 * helpers here parse the compound values that need their own split. The merged table is built on
 * the first call to OptionTable and then reused, and FindOption searches it in table order.
 */
#include "OptionTable.h"

#include "OptionValues.h"
#include "Options.h"
#include "scenarios/Scenario.h"

namespace {

// Caps --run-ms and --keep-alive-ms; the 36000 s limit of --seconds is the same span.
constexpr long long LongestRunMs = 36000000;  // ten hours: the longest run

// The field names --header accepts; ParseNameIn stores the matching text, so their order here does
// not matter.
const char* const HeaderFields[] = {"sizeofimage", "timestamp", "machine"};
// Accepted --hostile-tables kinds. The row's help text below lists them separately, so a kind
// added here also has to be added there to show in --help.
const char* const HostileTableKinds[] = {
    "null-names", "garbage-names", "unreadable-name-entry", "unreadable-names-page", "unreadable-object",
    "outer-loop", "names-data-null", "names-count-small", "names-count-large", "objects-count-small",
    "objects-count-large", "unreadable-object-slots",
};
// Accepted --auto names, matched exactly (case matters) after the value is narrowed to ASCII.
const char* const AutomaticBehaviours[] = {
    "moving", "scripted-view", "disguise", "combat", "initial-rotation", "kismet", "obstruction",
};

// F@TEXT: the first '@' ends the frame number, so TEXT may hold '@' itself.
bool AddFrameLogWait(const std::wstring& text, std::vector<FrameLogWait>& list) {
    // Example: "30@ready@2" gives frame 30 and text "ready@2". "30@" fails because ParseLogText
    // refuses empty text, and a value without '@' fails too. Nothing is appended unless both parts
    // parse.
    const size_t at = text.find(L'@');
    FrameLogWait wait;
    if (at == std::wstring::npos || !ParseWhole(text.substr(0, at), 0, LastFrame, wait.frame) ||
        !ParseLogText(text.substr(at + 1), wait.text))
        return false;
    list.push_back(wait);
    return true;
}

// Needs exactly one '=': "timestamp=0x5000" gives field timestamp and value 0x5000.
// "timestamp=1=2" splits into three fields and fails. The value must fit 0..0xFFFFFFFF.
bool AddHeaderChange(const std::wstring& text, std::vector<HeaderChange>& list) {
    HeaderChange change;
    std::vector<std::wstring> f;
    if (!SplitExactly(text, L'=', 2, f) || !ParseNameIn(f[0], HeaderFields, change.field) ||
        !ParseWhole(f[1], 0, Word, change.value))
        return false;
    list.push_back(change);
    return true;
}

// The game's own rows: loading, the game thread, breakage of the image, game settings, the run. The
// scenarios' rows follow them (scenarios/ScenarioList.cpp). o: the StandinOptions being filled, v: the
// option's value.
const std::vector<OptionRow> GameRows = {
    {StartUpSection, "--game-dir", "DIR", "folder whose *.asi are loaded (default: the exe's folder)",
     [](auto& o, auto& v) { o.gameDir = v; return true; }},
    {StartUpSection, "--asi", "PATH", "load this file instead of the folder's *.asi (may repeat)",
     [](auto& o, auto& v) { o.asiFiles.push_back(v); return true; }},
    {StartUpSection, "--plugin-dir", "DIR",
     "load nothing: another loader loads the plug-in from DIR; the stand-in\n"
     "watches it there (game clock, tones, keys) and waits on its log in DIR",
     [](auto& o, auto& v) { o.pluginDir = v; return true; }},
    {StartUpSection, "--ini", "FILE", "copy FILE next to each .asi as orvane-raw-mouse-fix.ini first",
     [](auto& o, auto& v) { o.iniFile = v; return true; }},
    {StartUpSection, "--initialize-asi", "0|1|2", "how often InitializeASI is called after loading (default 1)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 2, o.initializeAsiCalls); }},

    {GameThreadSection, "--game-start-ms", "MS", "first frame not before MS (default 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestMs, o.gameStartMs); }},
    {GameThreadSection, "--game-start-after-load-ms", "MS", "first frame also not before MS after the plug-ins were loaded",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestMs, o.gameStartAfterLoadMs); }},
    {GameThreadSection, "--frames-after-log", "TEXT",
     "first frame also not before the plug-in's log holds TEXT (at most 120 s)",
     [](auto& o, auto& v) { return ParseLogText(v, o.framesAfterLog); }},
    {GameThreadSection, "--frame-after-log", "F@TEXT",
     "frame F starts only once the plug-in's log holds TEXT (at most 120 s;\n"
     "may repeat): a step the plug-in takes on its own thread is done by then",
     [](auto& o, auto& v) { return AddFrameLogWait(v, o.frameLogWaits); }},
    {GameThreadSection, "--mouse", "FILE", "per-frame mouse counts, one \"X,Y\" line per frame, '#' comments",
     [](auto& o, auto& v) { o.mouseFile = v; return true; }},
    {GameThreadSection, "--mouse-const", "X,Y", "the same counts in every frame",
     [](auto& o, auto& v) {
         // mouseConstant follows the parse result, so constant mode is on only when both counts
         // are valid; a false return ends the run anyway.
         std::vector<std::wstring> f;
         o.mouseConstant = SplitExactly(v, L',', 2, f) && ParseWhole(f[0], -1000000, 1000000, o.mouseConstX) &&
                           ParseWhole(f[1], -1000000, 1000000, o.mouseConstY);
         return o.mouseConstant;
     }},
    {GameThreadSection, "--dt", "SECONDS", "the engine's fixed frame time (default 0.0166667)",
     [](auto& o, auto& v) { return ParseReal(v, o.dt) && o.dt > 0.0 && o.dt <= 1.0; }},
    {GameThreadSection, "--frame-sleep-ms", "MS", "pause between frames (default: dt)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 1000, o.frameSleepMs); }},
    {GameThreadSection, "--frames", "N", "frames to run (default: the mouse script's length, else 120)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.frames); }},
    {GameThreadSection, "--seconds", "S", "frames to run as S / dt",
     [](auto& o, auto& v) { return ParseReal(v, o.seconds) && o.seconds >= 0.0 && o.seconds <= 36000.0; }},

    {BreakageSection, "--corrupt-row", "N", "change one byte of signature row N (1..36; may repeat)",
     [](auto& o, auto& v) {
         // The row number is range-checked before it is appended, so a bad value adds nothing;
         // repeats of the same row are all kept.
         int row = 0;
         if (!ParseWhole(v, 1, 36, row)) return false;
         o.corruptRows.push_back(row);
         return true;
     }},
    {BreakageSection, "--header", "F=VALUE", "F is sizeofimage, timestamp or machine (may repeat)",
     [](auto& o, auto& v) { return AddHeaderChange(v, o.headerChanges); }},
    {BreakageSection, "--prehook-slot", "OFFSET",
     "another plug-in already owns this chase-camera slot (e.g. 0x13C;\n"
     "0x148 is the player-input slot)",
     [](auto& o, auto& v) { return AddWord(v, o.prehookSlots); }},
    {BreakageSection, "--prehook-callsite", "ADDR", "another plug-in already redirected this call (0x57A908 or 0x576AA8)",
     [](auto& o, auto& v) { return AddWord(v, o.prehookCallSites); }},
    {BreakageSection, "--foreign-copy-claim", "VALUE",
     "another program already holds the plug-in's one-copy claim of this\n"
     "process with VALUE (not 0), before any plug-in loads",
     [](auto& o, auto& v) { return ParseWhole(v, 1, 0xFFFFFFFFLL, o.foreignCopyClaim); }},
    {BreakageSection, "--hostile-tables", "KIND",
     "damage the engine's name/object tables (may repeat): null-names,\n"
     "garbage-names, unreadable-name-entry, unreadable-names-page,\n"
     "unreadable-object, outer-loop, names-data-null, names-count-small,\n"
     "names-count-large, objects-count-small, objects-count-large,\n"
     "unreadable-object-slots",
     [](auto& o, auto& v) { return AddNameIn(v, HostileTableKinds, o.hostileTables); }},

    {SettingsSection, "--slider", "F", "the game's own mouse sensitivity slider (default 1.0)",
     [](auto& o, auto& v) { return ParseReal(v, o.slider); }},
    {SettingsSection, "--input-bools", "N", "player input flags: 0x1 gamepad, 0x2 invert Y, 0x4 invert X",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 0xFF, o.inputBools); }},
    {SettingsSection, "--mouse-reports", "N", "split each frame's counts into N axis events per axis (1..16)",
     [](auto& o, auto& v) { return ParseWhole(v, 1, 16, o.mouseReports); }},
    {SettingsSection, "--stick-const", "X,Y", "gamepad right stick (-1..1) in every frame",
     [](auto& o, auto& v) {
         // Both components must be finite and within -1..1 inclusive; stickConstant is set only
         // when they are.
         o.stickConstant = ParseRealPair(v, L',', 1.0, o.stickX, o.stickY);
         return o.stickConstant;
     }},
    {SettingsSection, "--auto", "NAME",
     "automatic camera behaviour in every frame (may repeat): moving,\n"
     "scripted-view, disguise, combat, initial-rotation, kismet, obstruction",
     [](auto& o, auto& v) { return AddNameIn(v, AutomaticBehaviours, o.automatic); }},

    {RunSection, "--run-ms", "MS", "the run lasts MS: frames still due then are not run",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestRunMs, o.runMs); }},
    {RunSection, "--keep-alive-ms", "MS", "without --run-ms: stay this long after the last frame (default 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestRunMs, o.keepAliveMs); }},
    {RunSection, "--keep-alive-until-log", "TEXT",
     "without --run-ms: after the last frame, also stay until the plug-in writes\n"
     "TEXT to its log (at most 120 s more)",
     [](auto& o, auto& v) { return ParseLogText(v, o.keepAliveUntilLog); }},
    {RunSection, "--results", "FILE", "write the summary and per-frame camera values as CSV",
     [](auto& o, auto& v) { o.resultsFile = v; return true; }},
    {RunSection, "--verbose", nullptr, "log each step to stdout",
     [](auto& o, auto&) { o.verbose = true; return true; }},
    {RunSection, "--help", nullptr, "this text (also -h and /?)",
     [](auto& o, auto&) { o.help = true; return true; }},
};

// Copies the game rows, then appends each scenario's option vector in the order Scenarios() lists
// them. A scenario whose options pointer is null adds nothing.
std::vector<OptionRow> AllRows() {
    std::vector<OptionRow> rows = GameRows;
    for (const Scenario* scenario : Scenarios()) {
        if (scenario->options) rows.insert(rows.end(), scenario->options->begin(), scenario->options->end());
    }
    return rows;
}

}  // namespace

// A function-local static, so the table is built once, on first use. The rows it holds, and
// pointers into them handed out by FindOption, stay in place for the rest of the program.
const std::vector<OptionRow>& OptionTable() {
    static const std::vector<OptionRow> rows = AllRows();
    return rows;
}

// Linear search in table order with an exact, case-sensitive comparison. If two rows share a name,
// the earlier one wins, so a game row comes before any scenario row.
const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : OptionTable()) {
        if (name == row.name) return &row;
    }
    return nullptr;
}
