#include "OptionTable.h"

#include <cmath>

#include "DumpScene.h"
#include "OptionValues.h"
#include "Options.h"

namespace {

constexpr long long LongestMs = 3600000;      // an hour: the latest time a start-up event may be planned
constexpr long long LongestRunMs = 36000000;  // ten hours: the longest run
constexpr long long Word = 0xFFFFFFFF;        // values that fill a 32-bit word (offsets, addresses, flags)
constexpr long long FirstKey = 1;             // Windows virtual-key codes
constexpr long long LastKey = 254;

const char* const CurveShapes[] = {"monotonic", "turning", "flat",  "falling",
                                   "nan-band",  "inf-band", "noise", "unwritten-band"};
const char* const MouseKeyKinds[] = {"own", "swapped", "other-number"};  // StrictOptions::mouseKeys 0, 1, 2
const char* const AsiLoadPlaces[] = {"main", "proxy-dllmain", "game-thread"};  // AsiLoadFrom, in order
const char* const HeaderFields[] = {"sizeofimage", "timestamp", "machine"};
const char* const HostileTableKinds[] = {
    "null-names", "garbage-names", "unreadable-name-entry", "unreadable-names-page", "unreadable-object",
    "outer-loop", "names-data-null", "names-count-small", "names-count-large", "objects-count-small",
    "objects-count-large", "unreadable-object-slots",
};
const char* const AutomaticBehaviours[] = {
    "moving", "scripted-view", "disguise", "combat", "initial-rotation", "kismet", "obstruction",
};
const char* const AimClasses[] = {"zb", "dlc1"};
const char* const AimPaths[] = {"event", "call", "both"};  // AimScenarioOptions::path 1, 2, 3
const char* const AimTargets[] = {"aimer", "zb", "dlc1", "numbered-class", "case-function", "case-class"};
const char* const TakedownCallers[] = {"class", "function", "chain4", "chain5", "case-decoy"};  // 1..5
const char* const AimNames[] = {"Update", "ZBHijackAimer", "DLC1HijackAimer", "ZBMovementType_Tobrin_Takedown"};
const char* const AimNullKinds[] = {"owner", "limits", "locals"};

bool ParseDelay(const std::wstring& text, int& value) { return ParseWhole(text, NeverMs, LongestMs, value); }

// 0 or 1, as a number of the common grammar.
bool ParseSwitch(const std::wstring& text, bool& value) {
    int number = 0;
    if (!ParseWhole(text, 0, 1, number)) return false;
    value = number == 1;
    return true;
}

// A name out of a list, stored as its text.
template <size_t N>
bool ParseNameIn(const std::wstring& text, const char* const (&names)[N], std::string& value) {
    const int index = IndexOfName(text, names);
    if (index < 0) return false;
    value = names[index];
    return true;
}

template <size_t N>
bool AddNameIn(const std::wstring& text, const char* const (&names)[N], std::vector<std::string>& list) {
    std::string name;
    if (!ParseNameIn(text, names, name)) return false;
    list.push_back(name);
    return true;
}

// A text the stand-in waits for in the plug-in's log (UTF-8 there; other characters never match).
bool ParseLogText(const std::wstring& text, std::string& value) {
    value = Narrow(text);
    return !value.empty();
}

bool AddRange(const std::wstring& text, std::vector<FrameRange>& ranges) {
    FrameRange range;
    if (!ParseFrameRange(text, range)) return false;
    ranges.push_back(range);
    return true;
}

bool AddWord(const std::wstring& text, std::vector<unsigned long>& list) {
    unsigned long value = 0;
    if (!ParseWhole(text, 0, Word, value)) return false;
    list.push_back(value);
    return true;
}

// "X,Y" of two reals within -limit..limit.
bool ParseRealPair(const std::wstring& text, wchar_t separator, double limit, double& x, double& y) {
    std::vector<std::wstring> f;
    return SplitExactly(text, separator, 2, f) && ParseReal(f[0], x) && ParseReal(f[1], y) && std::fabs(x) <= limit &&
           std::fabs(y) <= limit;
}

// "VK@MS" (held 200 ms, long enough for a polling reader to see the key down) or "VK@MS:DUR".
bool AddKey(const std::wstring& text, bool hold, std::vector<KeyPress>& keys) {
    KeyPress key;
    key.holdMs = 200;
    std::vector<std::wstring> f;
    if (!SplitExactly(text, L'@', 2, f) || !ParseWhole(f[0], FirstKey, LastKey, key.virtualKey)) return false;
    std::vector<std::wstring> when;
    const bool ok = hold ? SplitExactly(f[1], L':', 2, when) && ParseWhole(when[0], 0, LongestMs, key.atMs) &&
                               ParseWhole(when[1], 1, LongestMs, key.holdMs)
                         : ParseWhole(f[1], 0, LongestMs, key.atMs);
    if (ok) keys.push_back(key);
    return ok;
}

bool AddFocusAway(const std::wstring& text, std::vector<FocusAway>& list) {
    FocusAway away;
    std::vector<std::wstring> f;
    if (!SplitExactly(text, L':', 2, f) || !ParseWhole(f[0], 0, LongestMs, away.atMs) ||
        !ParseWhole(f[1], 1, LongestMs, away.durationMs))
        return false;
    list.push_back(away);
    return true;
}

bool AddHeaderChange(const std::wstring& text, std::vector<HeaderChange>& list) {
    HeaderChange change;
    std::vector<std::wstring> f;
    if (!SplitExactly(text, L'=', 2, f) || !ParseNameIn(f[0], HeaderFields, change.field) ||
        !ParseWhole(f[1], 0, Word, change.value))
        return false;
    list.push_back(change);
    return true;
}

bool AddDumpScene(const std::wstring& text, std::string& scene) {
    standin::DumpSceneOptions unused;
    scene = Narrow(text);
    return standin::DumpSceneOptionsFor(scene, &unused);
}

// "HEAD@A:B": the head and the frames it applies to.
bool SplitFrameSuffix(const std::wstring& text, std::wstring& head, int& first, int& last) {
    std::vector<std::wstring> f;
    FrameRange range;
    if (!SplitExactly(text, L'@', 2, f) || !ParseFrameRange(f[1], range)) return false;
    head = f[0];
    first = range.first;
    last = range.last;
    return true;
}

// "NAME" for every frame or "NAME@A:B" for frames A..B; value is the name's position plus offset.
template <size_t N>
bool AddAimChoice(const std::wstring& text, const char* const (&names)[N], int offset, std::vector<AimChoice>& list) {
    AimChoice choice;
    std::wstring head = text;
    if (text.find(L'@') != std::wstring::npos && !SplitFrameSuffix(text, head, choice.first, choice.last)) return false;
    const int index = IndexOfName(head, names);
    if (index < 0) return false;
    choice.value = index + offset;
    list.push_back(choice);
    return true;
}

// "F:ZOOM:FOV:REMOTE" or "F:ZOOM:FOV:REMOTE:split".
bool AddAimView(const std::wstring& text, std::vector<AimViewChange>& views) {
    AimViewChange view;
    const std::vector<std::wstring> f = SplitFields(text, L':');
    int zoomed = 0;
    if ((f.size() != 4 && f.size() != 5) || !ParseWhole(f[0], 0, LastFrame, view.frame) ||
        !ParseWhole(f[1], 0, 1, zoomed) || !ParseReal(f[2], view.fov) || !ParseReal(f[3], view.remoteFov))
        return false;
    view.zoomed = zoomed != 0;
    view.split = f.size() == 5;
    if (view.split && f[4] != L"split") return false;
    views.push_back(view);
    return true;
}

bool AddAimNull(const std::wstring& text, std::vector<AimFrameOverride>& list) {
    AimFrameOverride entry;
    std::wstring head;
    if (!SplitFrameSuffix(text, head, entry.first, entry.last) || !ParseNameIn(head, AimNullKinds, entry.kind)) return false;
    list.push_back(entry);
    return true;
}

bool AddAimDt(const std::wstring& text, std::vector<AimFrameOverride>& list) {
    AimFrameOverride entry;
    entry.kind = "dt";
    std::wstring head;
    if (!SplitFrameSuffix(text, head, entry.first, entry.last) || !ParseReal(head, entry.dt) || entry.dt < 0.0) return false;
    list.push_back(entry);
    return true;
}

// "NAME=INDEX" (separator '=') or "NAME@FRAME" (separator '@'): one of the four aiming names and a number.
bool ParseAimName(const std::wstring& text, wchar_t separator, long long maximum, int& name, int& number) {
    std::vector<std::wstring> f;
    if (!SplitExactly(text, separator, 2, f)) return false;
    name = IndexOfName(f[0], AimNames);
    return name >= 0 && ParseWhole(f[1], 0, maximum, number);
}

// Sets one of the aimer's tuning values and marks it as given (AimScenarioOptions::tuningSet).
bool SetAimTuning(const std::wstring& text, int bit, double& value, AimScenarioOptions& aim) {
    aim.tuningSet |= bit;
    return ParseReal(text, value);
}

bool AddStockBits(const std::wstring& text, std::vector<FrameBits>& list) {
    FrameBits entry;
    std::vector<std::wstring> f;
    unsigned long bits = 0;
    if (!SplitExactly(text, L':', 3, f) || !ParseWhole(f[0], 0, LastFrame, entry.first) ||
        !ParseWhole(f[1], entry.first, LastFrame, entry.last) || !ParseWhole(f[2], 0, Word, bits))
        return false;
    entry.bits = static_cast<uint32_t>(bits);
    list.push_back(entry);
    return true;
}

bool ParseKeyBeforeCurveStep(const std::wstring& text, CurveRunOptions& curve) {
    std::vector<std::wstring> f;
    const bool withLog = SplitExactly(text, L'@', 3, f);
    if (!withLog && !SplitExactly(text, L'@', 2, f)) return false;
    if (withLog && !ParseLogText(f[2], curve.keyBeforeCurveStepLog)) return false;
    return ParseWhole(f[0], FirstKey, LastKey, curve.keyBeforeCurveStep) &&
           ParseWhole(f[1], 0, LastFrame, curve.keyBeforeCurveStepFrame);
}

bool AddPause(const std::wstring& text, std::vector<FramePause>& pauses) {
    FramePause pause;
    std::vector<std::wstring> f;
    if (!SplitExactly(text, L':', 2, f) || !ParseWhole(f[0], 0, LastFrame, pause.frame) ||
        !ParseWhole(f[1], 0, 600000, pause.ms))
        return false;
    pauses.push_back(pause);
    return true;
}

bool AddNoCameraRange(const std::wstring& text, CameraFixOptions& fix) {
    FrameRange range;
    if (!ParseFrameRange(text, range)) return false;
    fix.noCameraFirst.push_back(range.first);
    fix.noCameraLast.push_back(range.last);
    return true;
}

bool ParsePresetFlags(const std::wstring& text, CameraFixOptions& fix) {
    std::vector<std::wstring> f;
    fix.presetFlags = SplitExactly(text, L',', 2, f) && ParseWhole(f[0], 0, Word, fix.presetChaseFlags) &&
                      ParseWhole(f[1], 0, Word, fix.presetSettingsFlags);
    return fix.presetFlags;
}

const char* const StartUp = "Start-up";
const char* const GameThread = "Game thread";
const char* const Aiming = "Aiming scenarios";
const char* const KeysAndFocus = "Keys and focus";
const char* const Breakage = "Breakage";
const char* const Settings = "Game settings and behaviour";
const char* const CameraFix = "Camera-fix scenarios";
const char* const CurveStep = "Curve step (chase-camera pitch)";
const char* const Lifetime = "Plug-in lifetime";
const char* const Strictness = "Strictness (what the game does and a plug-in must live with)";
const char* const RunAndResults = "Run and results";

// One row per option, in --help order. o: the StandinOptions being filled, v: the option's value.
const std::vector<OptionRow> Rows = {
    {StartUp, "--game-dir", "DIR", "folder whose *.asi are loaded (default: the exe's folder)",
     [](auto& o, auto& v) { o.gameDir = v; return true; }},
    {StartUp, "--asi", "PATH", "load this file instead of the folder's *.asi (may repeat)",
     [](auto& o, auto& v) { o.asiFiles.push_back(v); return true; }},
    {StartUp, "--ini", "FILE", "copy FILE next to each .asi as orvane-raw-mouse-fix.ini first",
     [](auto& o, auto& v) { o.iniFile = v; return true; }},
    {StartUp, "--initialize-asi", "0|1|2", "how often InitializeASI is called after loading (default 1)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 2, o.initializeAsiCalls); }},
    {StartUp, "--clr-delay-ms", "MS", "load the stand-in CLR module (clr.dll) at MS (default 300)",
     [](auto& o, auto& v) { return ParseDelay(v, o.clrDelayMs); }},
    {StartUp, "--d3d9-delay-ms", "MS", "load d3d9.dll at MS (default 300)",
     [](auto& o, auto& v) { return ParseDelay(v, o.d3d9DelayMs); }},
    {StartUp, "--window-delay-ms", "MS", "create the game window at MS (default 400)",
     [](auto& o, auto& v) { return ParseDelay(v, o.windowDelayMs); }},
    {StartUp, "--patch-getcursorpos", "0|1|2", "patch User32!GetCursorPos never, once, or twice (default 1)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 2, o.cursorPatchCount); }},
    {StartUp, "--patch-delay-ms", "MS", "first GetCursorPos patch at MS, a second one 300 ms later (default 500)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestMs, o.cursorPatchDelayMs); }},
    {StartUp, "--patches-after-log", "TEXT",
     "the first GetCursorPos patch waits until the plug-in's log holds TEXT,\n"
     "the second until the log reports the first (at most 120 s each)",
     [](auto& o, auto& v) { return ParseLogText(v, o.patchesAfterLog); }},
    {StartUp, "--di-delay-ms", "MS", "set the DirectInput mouse device pointer at MS (default 600)",
     [](auto& o, auto& v) { return ParseDelay(v, o.directInputDelayMs); }},

    {GameThread, "--game-start-ms", "MS", "first frame not before MS (default 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestMs, o.gameStartMs); }},
    {GameThread, "--game-start-after-load-ms", "MS", "first frame also not before MS after the plug-ins were loaded",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestMs, o.gameStartAfterLoadMs); }},
    {GameThread, "--frames-after-log", "TEXT",
     "first frame also not before the plug-in's log holds TEXT (at most 120 s)",
     [](auto& o, auto& v) { return ParseLogText(v, o.framesAfterLog); }},
    {GameThread, "--mouse", "FILE", "per-frame mouse counts, one \"X,Y\" line per frame, '#' comments",
     [](auto& o, auto& v) { o.mouseFile = v; return true; }},
    {GameThread, "--mouse-const", "X,Y", "the same counts in every frame",
     [](auto& o, auto& v) {
         std::vector<std::wstring> f;
         o.mouseConstant = SplitExactly(v, L',', 2, f) && ParseWhole(f[0], -1000000, 1000000, o.mouseConstX) &&
                           ParseWhole(f[1], -1000000, 1000000, o.mouseConstY);
         return o.mouseConstant;
     }},
    {GameThread, "--dt", "SECONDS", "the engine's fixed frame time (default 0.0166667)",
     [](auto& o, auto& v) { return ParseReal(v, o.dt) && o.dt > 0.0 && o.dt <= 1.0; }},
    {GameThread, "--frame-sleep-ms", "MS", "pause between frames (default: dt)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 1000, o.frameSleepMs); }},
    {GameThread, "--frames", "N", "frames to run (default: the mouse script's length, else 120)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.frames); }},
    {GameThread, "--seconds", "S", "frames to run as S / dt",
     [](auto& o, auto& v) { return ParseReal(v, o.seconds) && o.seconds >= 0.0 && o.seconds <= 36000.0; }},
    {GameThread, "--aim-frames", "A:B", "run the aimer's Update in frames A..B through both call sites (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.aimRanges); }},
    {GameThread, "--takedown-frames", "A:B", "the same, called from the takedown movement type (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.takedownRanges); }},
    {GameThread, "--aim-class", "zb|dlc1", "which aimer class runs (default zb)",
     [](auto& o, auto& v) {
         o.aimVariant = IndexOfName(v, AimClasses);
         return o.aimVariant >= 0;
     }},

    {Aiming, "--aim-path", "event|call|both", "call sites that run Update in an aim frame (default both, event first)",
     [](auto& o, auto& v) {
         o.aim.path = IndexOfName(v, AimPaths) + 1;
         return o.aim.path > 0;
     }},
    {Aiming, "--aim-target", "T[@A:B]",
     "which Update runs (in frames A..B): aimer (--aim-class), zb, dlc1,\n"
     "numbered-class, case-function, case-class (decoys need --aim-scenarios)",
     [](auto& o, auto& v) { return AddAimChoice(v, AimTargets, 0, o.aim.targets); }},
    {Aiming, "--takedown-caller", "C[@A:B]",
     "caller in --takedown-frames: class (default), function, chain4,\n"
     "chain5, case-decoy (the last three need --aim-scenarios)",
     [](auto& o, auto& v) { return AddAimChoice(v, TakedownCallers, 1, o.aim.callers); }},
    {Aiming, "--aim-scenarios", nullptr, "build the decoy names and classes, a numbered aimer class, takedown chains",
     [](auto& o, auto&) { o.aim.scenarios = true; return true; }},
    {Aiming, "--aim-yaw-rate", "F", "every aimer's yaw rate (+0xEC; default 90)",
     [](auto& o, auto& v) { return SetAimTuning(v, 1, o.aim.yawRate, o.aim); }},
    {Aiming, "--aim-pitch-scale", "F", "every aimer's pitch scale (default 2)",
     [](auto& o, auto& v) { return SetAimTuning(v, 2, o.aim.pitchScale, o.aim); }},
    {Aiming, "--aim-limits", "MIN:MAX", "every aimer's pitch limits (default -30:30)",
     [](auto& o, auto& v) {
         o.aim.tuningSet |= 4;
         return ParseRealPair(v, L':', HUGE_VAL, o.aim.pitchMin, o.aim.pitchMax);
     }},
    {Aiming, "--aim-factors", "X,Y", "the player input's aim factors (+0x1B4, +0x1B8; default 1,1)",
     [](auto& o, auto& v) {
         o.aim.tuningSet |= 8;
         return ParseRealPair(v, L',', HUGE_VAL, o.aim.aimFactorX, o.aim.aimFactorY);
     }},
    {Aiming, "--aim-view", "F:Z:FOV:R[:split]",
     "from frame F: zoom bit Z (0/1), view fov, remote view fov R at\n"
     "+0xA0/+0xC8 (0: none; split: at +0xC8 only) (may repeat)",
     [](auto& o, auto& v) { return AddAimView(v, o.aim.views); }},
    {Aiming, "--aim-null", "owner|limits|locals@A:B", "null aimer +0x74 / +0x88 / frame Locals in frames A..B",
     [](auto& o, auto& v) { return AddAimNull(v, o.aim.overrides); }},
    {Aiming, "--aim-dt", "DT@A:B", "frame time in the aim frame's Locals in frames A..B",
     [](auto& o, auto& v) { return AddAimDt(v, o.aim.overrides); }},
    {Aiming, "--aim-name-at", "NAME=INDEX", "put aiming name NAME at that GNames index (null entries before it)",
     [](auto& o, auto& v) {
         int name = -1;
         int index = 0;
         if (!ParseAimName(v, L'=', 1000000, name, index)) return false;
         o.aim.nameAt[name] = index;
         return true;
     }},
    {Aiming, "--aim-name-late", "NAME@F", "NAME joins the name table (count grows) at frame F",
     [](auto& o, auto& v) { return ParseAimName(v, L'@', LastFrame, o.aim.lateName, o.aim.lateFrame); }},

    {KeysAndFocus, "--key", "VK@MS", "press VK (e.g. 0x77) at MS for 200 ms (SendInput; may repeat)",
     [](auto& o, auto& v) { return AddKey(v, false, o.keys); }},
    {KeysAndFocus, "--key-hold", "VK@MS:DUR", "hold VK down from MS for DUR ms (may repeat)",
     [](auto& o, auto& v) { return AddKey(v, true, o.keys); }},
    {KeysAndFocus, "--focus-away", "MS:DUR", "a second stand-in window takes the foreground at MS for DUR ms",
     [](auto& o, auto& v) { return AddFocusAway(v, o.focusAways); }},
    {KeysAndFocus, "--keys-after-log", "TEXT",
     "keys and --focus-away wait until the plug-in's log holds TEXT (at most\n"
     "120 s), then keep their spacing",
     [](auto& o, auto& v) { return ParseLogText(v, o.keysAfterLog); }},
    {KeysAndFocus, "--window-only", nullptr, "only show a window (used by --focus-away), for --run-ms",
     [](auto& o, auto&) { o.windowOnly = true; return true; }},

    {Breakage, "--corrupt-row", "N", "change one byte of signature row N (1..36; may repeat)",
     [](auto& o, auto& v) {
         int row = 0;
         if (!ParseWhole(v, 1, 36, row)) return false;
         o.corruptRows.push_back(row);
         return true;
     }},
    {Breakage, "--header", "F=VALUE", "F is sizeofimage, timestamp or machine (may repeat)",
     [](auto& o, auto& v) { return AddHeaderChange(v, o.headerChanges); }},
    {Breakage, "--prehook-slot", "OFFSET",
     "another plug-in already owns this chase-camera slot (e.g. 0x13C;\n"
     "0x148 is the player-input slot)",
     [](auto& o, auto& v) { return AddWord(v, o.prehookSlots); }},
    {Breakage, "--prehook-callsite", "ADDR", "another plug-in already redirected this call (0x57A908 or 0x576AA8)",
     [](auto& o, auto& v) { return AddWord(v, o.prehookCallSites); }},
    {Breakage, "--hostile-tables", "KIND",
     "damage the engine's name/object tables (may repeat): null-names,\n"
     "garbage-names, unreadable-name-entry, unreadable-names-page,\n"
     "unreadable-object, outer-loop, names-data-null, names-count-small,\n"
     "names-count-large, objects-count-small, objects-count-large,\n"
     "unreadable-object-slots",
     [](auto& o, auto& v) { return AddNameIn(v, HostileTableKinds, o.hostileTables); }},
    {Breakage, "--dump-scene", "KIND",
     "replace the engine tables with a scene made for the object dump:\n"
     "realistic, crowded, class-offset, tie, nameless, below-90,\n"
     "missing-class, names-1000, names-1001, names-1999999, names-2000000,\n"
     "objects-999, objects-1000, objects-4000000, objects-4000001,\n"
     "short-slots, large, benchmark",
     [](auto& o, auto& v) { return AddDumpScene(v, o.dumpScene); }},
    {Breakage, "--dump-description", "FILE", "write the scene's description (table headers, readable bytes)",
     [](auto& o, auto& v) { o.dumpDescription = v; return true; }},
    {Breakage, "--curve", "SHAPE",
     "shape of the camera curve: monotonic (default: the view pitch rises\n"
     "with the curve position), turning, flat, falling (the pitch falls as the\n"
     "position rises), nan-band, inf-band, noise (curves that answer nonsense:\n"
     "NaN or -infinity heights between 0.70 and 0.74, or heights that jump about),\n"
     "unwritten-band (the default curve, but between 0.70 and 0.74 the curve\n"
     "functions leave their result floats unwritten)",
     [](auto& o, auto& v) { return ParseNameIn(v, CurveShapes, o.curveShape); }},
    {Breakage, "--aim-name-far", nullptr, "place wanted aim names beyond the first 50000 names",
     [](auto& o, auto&) { o.aimNameFar = true; return true; }},
    {Breakage, "--wide-aim-names", nullptr, "store the aim names as 16-bit name texts",
     [](auto& o, auto&) { o.wideAimNames = true; return true; }},

    {Settings, "--slider", "F", "the game's own mouse sensitivity slider (default 1.0)",
     [](auto& o, auto& v) { return ParseReal(v, o.slider); }},
    {Settings, "--input-bools", "N", "player input flags: 0x1 gamepad, 0x2 invert Y, 0x4 invert X",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 0xFF, o.inputBools); }},
    {Settings, "--mouse-reports", "N", "split each frame's counts into N axis events per axis (1..16)",
     [](auto& o, auto& v) { return ParseWhole(v, 1, 16, o.mouseReports); }},
    {Settings, "--stick-const", "X,Y", "gamepad right stick (-1..1) in every frame",
     [](auto& o, auto& v) {
         o.stickConstant = ParseRealPair(v, L',', 1.0, o.stickX, o.stickY);
         return o.stickConstant;
     }},
    {Settings, "--auto", "NAME",
     "automatic camera behaviour in every frame (may repeat): moving,\n"
     "scripted-view, disguise, combat, initial-rotation, kismet, obstruction",
     [](auto& o, auto& v) { return AddNameIn(v, AutomaticBehaviours, o.automatic); }},

    {CameraFix, "--mouse-deltas", "FILE",
     "raw axis events: \"FRAME,x|y,DELTA\" lines (MouseX on aTurn, MouseY on\n"
     "aLookUp), fed as given after the frame's counts (may list a frame often)",
     [](auto& o, auto& v) { o.cameraFix.deltaFile = v; return true; }},
    {CameraFix, "--input-script", "0|1",
     "after the axis events apply the game slider and the invert bits to\n"
     "aTurn / aLookUp, as the game's input script does (default 0)",
     [](auto& o, auto& v) { return ParseSwitch(v, o.cameraFix.inputScript); }},
    {CameraFix, "--frame-times", "0|1", "fill the time_ms results column (default 0: two runs compare equal)",
     [](auto& o, auto& v) { return ParseSwitch(v, o.cameraFix.frameTimes); }},
    {CameraFix, "--no-camera-frames", "A:B", "frames A..B run the input events but no chase-camera update (may repeat)",
     [](auto& o, auto& v) { return AddNoCameraRange(v, o.cameraFix); }},
    {CameraFix, "--pause", "FRAME:MS", "the game thread sleeps MS before frame FRAME (may repeat)",
     [](auto& o, auto& v) { return AddPause(v, o.cameraFix.pauses); }},
    {CameraFix, "--preset-flags", "C,S",
     "OR C into the chase flags and S into m_settings +0xA4 before the first\n"
     "frame; the engine then never clears bits 0x8000 / 0xC0 itself",
     [](auto& o, auto& v) { return ParsePresetFlags(v, o.cameraFix); }},
    {CameraFix, "--prehook-late-slot", "OFF",
     "like --prehook-slot, but applied when a plug-in first asks for the\n"
     "performance-counter frequency after its load (its installer's first\n"
     "step), i.e. after its build check has read the signatures",
     [](auto& o, auto& v) { return AddWord(v, o.cameraFix.lateSlots); }},
    {CameraFix, "--prehook-late-callsite", "A", "the same for a call site (0x57A908 or 0x576AA8)",
     [](auto& o, auto& v) { return AddWord(v, o.cameraFix.lateSites); }},

    {CurveStep, "--alternate-cameras", nullptr, "odd frames update the second chase camera, even frames the first",
     [](auto& o, auto&) { o.curve.alternateCameras = true; return true; }},
    {CurveStep, "--camera2-frames", "A:B", "frames A..B update the second chase camera (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.curve.secondCameraRanges); }},
    {CurveStep, "--null-settings-frames", "A:B", "m_settings of both cameras is null in frames A..B (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.curve.nullSettingsRanges); }},
    {CurveStep, "--zero-speed-frames", "A:B", "curveSpeedInternal is 0 in frames A..B (may repeat)",
     [](auto& o, auto& v) { return AddRange(v, o.curve.zeroSpeedRanges); }},
    {CurveStep, "--stock-sets-chase-bits", "A:B:BITS",
     "the stock getNewCurvePosition sets these chase-flag bits\n"
     "itself in frames A..B (may repeat)",
     [](auto& o, auto& v) { return AddStockBits(v, o.curve.stockSetsBits); }},
    {CurveStep, "--curve-speed", "F", "curveSpeedInternal (m_settings +0x31C) of both cameras (default -0.8)",
     [](auto& o, auto& v) {
         o.curve.curveSpeedGiven = ParseReal(v, o.curve.curveSpeed);
         return o.curve.curveSpeedGiven;
     }},
    {CurveStep, "--linear-divisor", "F", "m_settings +0xA0 of both cameras (default 9000)",
     [](auto& o, auto& v) {
         o.curve.linearDivisorGiven = ParseReal(v, o.curve.linearDivisor);
         return o.curve.linearDivisorGiven;
     }},
    {CurveStep, "--start-positions", "A,B", "curve positions of the two cameras before the first frame (0..1)",
     [](auto& o, auto& v) {
         double* p = o.curve.startPosition;
         o.curve.startPositionsGiven = ParseRealPair(v, L',', 1.0, p[0], p[1]) && p[0] >= 0.0 && p[1] >= 0.0;
         return o.curve.startPositionsGiven;
     }},
    {CurveStep, "--key-before-curve-step", "VK@FRAME[@TEXT]",
     "in that frame, after GetTweakYaw, right before the curve step, press\n"
     "the key: held until the plug-in's log holds TEXT (at most 120 s), or\n"
     "without TEXT for 300 ms, then 300 ms more",
     [](auto& o, auto& v) { return ParseKeyBeforeCurveStep(v, o.curve); }},
    {CurveStep, "--curve-timing", nullptr, "fill slot_ticks and stock_ticks, add counter_ticks_per_1000_calls",
     [](auto& o, auto&) { o.curve.timing = true; return true; }},
    {CurveStep, "--wait-for-hooks-ms", "MS",
     "first frame only once a plug-in took the player-input slot +0x148\n"
     "(at most MS; then one more second for its other slots)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 600000, o.curve.waitForHooksMs); }},

    {Lifetime, "--load-asi-after-frames", "N",
     "start the game thread first and load the plug-ins after N frames,\n"
     "so their hooks go in while frames run (use --frame-sleep-ms 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.lifetime.loadAfterFrames); }},
    {Lifetime, "--asi-load-from", "main|proxy-dllmain|game-thread",
     "who loads the plug-ins: the main thread (default); a proxy DLL's DllMain,\n"
     "under the loader lock; or the game thread, inside its per-frame GetTickCount\n"
     "call (frame 0, or the frame of --load-asi-after-frames)",
     [](auto& o, auto& v) {
         const int place = IndexOfName(v, AsiLoadPlaces);
         if (place < 0) return false;
         o.lifetime.loadFrom = static_cast<AsiLoadFrom>(place);
         return true;
     }},
    {Lifetime, "--unload-asi-when", "TEXT",
     "FreeLibrary every plug-in once its log holds TEXT, report whether it\n"
     "stays mapped, then raise one exception the stand-in handles itself",
     [](auto& o, auto& v) { return ParseLogText(v, o.lifetime.unloadWhenLog); }},
    {Lifetime, "--frames-after-unload", "N", "the run ends no sooner than N frames after that unload (default 120)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.lifetime.framesAfterUnload); }},

    {Strictness, "--mouse-name-number", "N", "FName number of the MouseX / MouseY key names (default 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 1000000, o.strict.mouseNameNumber); }},
    {Strictness, "--mouse-keys", "own|swapped|other-number",
     "keys the mouse counts arrive under: their own (default);\n"
     "swapped (MouseX bound to aLookUp, MouseY to aTurn); other-number (own\n"
     "axes, but a key with the mouse name's index and another number)",
     [](auto& o, auto& v) {
         o.strict.mouseKeys = IndexOfName(v, MouseKeyKinds);
         return o.strict.mouseKeys >= 0;
     }},
    {Strictness, "--obstruction-null", "A:B", "frames A..B: the stock obstruction function returns null (may repeat)",
     [](auto& o, auto& v) {
         FrameRange range;
         if (!ParseFrameRange(v, range)) return false;
         o.strict.obstructionNull.push_back(StrictFrameRange{range.first, range.last});
         return true;
     }},
    {Strictness, "--dt-jitter", "SEED:F",
     "each frame's dt is dt x (1 + F x u), u in -1..1 from the seed (0 <= F < 1);\n"
     "the dt results column shows it",
     [](auto& o, auto& v) {
         std::vector<std::wstring> f;
         return SplitExactly(v, L':', 2, f) && ParseWhole(f[0], 0, Word, o.strict.dtJitterSeed) &&
                ParseReal(f[1], o.strict.dtJitter) && o.strict.dtJitter >= 0.0 && o.strict.dtJitter < 1.0;
     }},
    {Strictness, "--extra-cameras", "N",
     "N more chase cameras (0..14): odd frames update them in turn, even\n"
     "frames camera 0 (more objects need a camera slot than a plug-in may keep)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, 14, o.strict.extraCameras); }},
    {Strictness, "--aim-with-camera", "0|1", "aim frames also run the chase camera's update, right after the aimer",
     [](auto& o, auto& v) { return ParseSwitch(v, o.strict.aimWithCamera); }},
    {Strictness, "--prehook-late-frame", "F",
     "apply --prehook-late-slot / --prehook-late-callsite on the game thread\n"
     "right before frame F, instead of at the plug-in's performance-counter call",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LastFrame, o.strict.latePreHooksFrame); }},

    {RunAndResults, "--run-ms", "MS", "the run lasts MS: frames still due then are not run",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestRunMs, o.runMs); }},
    {RunAndResults, "--keep-alive-ms", "MS", "without --run-ms: stay this long after the last frame (default 0)",
     [](auto& o, auto& v) { return ParseWhole(v, 0, LongestRunMs, o.keepAliveMs); }},
    {RunAndResults, "--results", "FILE", "write the summary and per-frame camera values as CSV",
     [](auto& o, auto& v) { o.resultsFile = v; return true; }},
    {RunAndResults, "--verbose", nullptr, "log each step to stdout",
     [](auto& o, auto&) { o.verbose = true; return true; }},
    {RunAndResults, "--help", nullptr, "this text (also -h and /?)",
     [](auto& o, auto&) { o.help = true; return true; }},
};

}  // namespace

const std::vector<OptionRow>& OptionTable() { return Rows; }

const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : Rows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}
