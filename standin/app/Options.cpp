/*
 * Parses the command line straight into StandinOptions by walking argv, and supplies the usage
 * text and the rule for how many frames to run. For each argument, ParseOptions tries the bare
 * flags and the aim options first. It then tries the camera-fix, plug-in lifetime and curve
 * parsers, and only after those the names in ValuedOptions, which an if-chain sends to the local
 * helpers: ParseLong, ParseInt, ParseDouble, SplitPair and the compound parsers built on them. A
 * bad or missing value stops parsing at once with a message in error, and one cross-option rule is
 * checked after the loop. FramesToRun takes the parsed options together with the mouse script's
 * frame count.
 */
#include "Options.h"
#include "DumpScene.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

// Keeps ASCII characters and turns every other one into '?', so option names and kinds compare as
// plain narrow strings and error messages stay printable.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Whole-text integer: decimal, or hexadecimal with 0x. Leading zeros stay decimal (no octal surprise).
bool ParseLong(const std::wstring& text, long long& value) {
    // Example: "0x1F" is 31, "-12" is -12, and "010" is ten because base 10 is passed to wcstoull
    // explicitly. "" fails here, while "-" and "0x" fail at the empty-digits check below.
    if (text.empty()) return false;
    const wchar_t* start = text.c_str();
    int base = 10;
    const wchar_t* digits = start;
    bool negative = false;
    if (*digits == L'-') {
        negative = true;
        ++digits;
    }
    if (digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X')) {
        base = 16;
        digits += 2;
    }
    // wcstoull would accept a sign of its own, so a second '-' or a '+' after the optional one is
    // refused here: "--5" and "+5" both fail.
    if (*digits == L'\0' || *digits == L'-' || *digits == L'+') return false;
    wchar_t* end = nullptr;
    errno = 0;
    unsigned long long magnitude = wcstoull(digits, &end, base);
    // Magnitudes above 0xFFFFFFFF fail, so results span -4294967295..4294967295 and the negation
    // cannot overflow; an ERANGE from wcstoull also fails.
    if (errno != 0 || *end != L'\0' || magnitude > 0xFFFFFFFFull) return false;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

// The range is checked on the long long before the cast, so a huge value fails instead of wrapping
// into the int.
bool ParseInt(const std::wstring& text, int minimum, int maximum, int& value) {
    long long parsed = 0;
    if (!ParseLong(text, parsed) || parsed < minimum || parsed > maximum) return false;
    value = static_cast<int>(parsed);
    return true;
}

// value is assigned before the checks, so after a false return it can hold the prefix wcstod read,
// such as 1.5 from "1.5x". Every caller ends the parse on false. Infinity and NaN are refused.
bool ParseDouble(const std::wstring& text, double& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    value = wcstod(text.c_str(), &end);
    return *end == L'\0' && std::isfinite(value);
}

// "A<sep>B" split at the first separator.
bool SplitPair(const std::wstring& text, wchar_t separator, std::wstring& first, std::wstring& second) {
    // Splits at the first separator only, and the second part keeps any later ones. "1:2:3" gives
    // "1" and "2:3", which the callers' number parsing then refuses. Empty parts pass here and are
    // left to the callers.
    size_t at = text.find(separator);
    if (at == std::wstring::npos) return false;
    first = text.substr(0, at);
    second = text.substr(at + 1);
    return true;
}

// The lower bound NeverMs lets the "never" value through, which the usage text gives as -1; the
// upper bound is an hour.
bool ParseDelay(const std::wstring& text, int& value) { return ParseInt(text, NeverMs, 3600000, value); }

// Both ends lie in 0..10,000,000 and last must not be below first: "10:20" is eleven frames and
// "20:10" fails.
bool ParseRange(const std::wstring& text, FrameRange& range) {
    std::wstring a, b;
    return SplitPair(text, L':', a, b) && ParseInt(a, 0, 10000000, range.first) &&
           ParseInt(b, 0, 10000000, range.last) && range.last >= range.first;
}

// --key takes VK@MS and --key-hold takes VK@MS:DUR, with a key code of 1..254. Example:
// "0x77@1500:300" with hold gives virtualKey 119, atMs 1500 and holdMs 300.
bool ParseKey(const std::wstring& text, bool hold, KeyPress& key) {
    std::wstring vk, when;
    if (!SplitPair(text, L'@', vk, when)) return false;
    int code = 0;
    if (!ParseInt(vk, 1, 254, code)) return false;
    key.virtualKey = static_cast<unsigned>(code);
    if (!hold) {
        // Long enough for a polling reader to see the key down at least once.
        key.holdMs = 200;
        return ParseInt(when, 0, 3600000, key.atMs);
    }
    // A held key's duration must be at least 1 ms.
    std::wstring at, duration;
    return SplitPair(when, L':', at, duration) && ParseInt(at, 0, 3600000, key.atMs) &&
           ParseInt(duration, 1, 3600000, key.holdMs);
}

// Example: "machine=0x10" gives field "machine" and value 16. Any field name other than the three
// listed fails, and so does a negative value.
bool ParseHeader(const std::wstring& text, HeaderChange& change) {
    std::wstring field, value;
    if (!SplitPair(text, L'=', field, value)) return false;
    change.field = Narrow(field);
    if (change.field != "sizeofimage" && change.field != "timestamp" && change.field != "machine") return false;
    long long parsed = 0;
    if (!ParseLong(value, parsed) || parsed < 0) return false;
    change.value = static_cast<unsigned long>(parsed);
    return true;
}

// Kinds --hostile-tables accepts, matched exactly by IsHostileTableKind.
const char* const HostileTableKinds[] = {
    "null-names", "garbage-names", "unreadable-name-entry", "unreadable-names-page", "unreadable-object",
    "outer-loop", "names-data-null", "names-count-small", "names-count-large", "objects-count-small",
    "objects-count-large", "unreadable-object-slots",
};

// Names --auto accepts, matched exactly by IsAutomaticBehaviour.
const char* const AutomaticBehaviours[] = {
    "moving", "scripted-view", "disguise", "combat", "initial-rotation", "kismet", "obstruction",
};

// Exact, case-sensitive match against the first count entries of list.
bool InList(const std::string& name, const char* const* list, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (name == list[i]) return true;
    }
    return false;
}

// Every option whose value is handled by the if-chain in ParseOptions. A "--" name missing here,
// and not taken by an earlier parser, is reported as unknown. A name listed here without a branch
// below consumes its value and sets nothing, so a new valued option needs both an entry and a
// branch.
const wchar_t* const ValuedOptions[] = {
    L"--slider", L"--input-bools", L"--mouse-reports", L"--stick-const", L"--auto",
    L"--game-dir", L"--asi", L"--ini", L"--initialize-asi", L"--clr-delay-ms", L"--d3d9-delay-ms",
    L"--window-delay-ms", L"--patch-getcursorpos", L"--patch-delay-ms", L"--di-delay-ms", L"--game-start-ms",
    L"--mouse", L"--mouse-const", L"--dt", L"--frame-sleep-ms", L"--frames", L"--seconds", L"--aim-frames",
    L"--takedown-frames", L"--aim-class", L"--key", L"--key-hold", L"--focus-away", L"--run-ms",
    L"--keep-alive-ms", L"--results", L"--corrupt-row", L"--header", L"--prehook-slot", L"--prehook-callsite",
    L"--hostile-tables", L"--curve",
    L"--dump-scene", L"--dump-description",
    L"--game-start-after-load-ms",
};

bool IsValuedOption(const std::wstring& name) {
    for (const wchar_t* known : ValuedOptions) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

bool IsHostileTableKind(const std::string& kind) {
    return InList(kind, HostileTableKinds, sizeof(HostileTableKinds) / sizeof(HostileTableKinds[0]));
}

// Asks DumpSceneOptionsFor whether it knows the kind, filling a throwaway DumpSceneOptions; only
// the returned bool is used.
bool IsDumpSceneKind(const std::string& kind) {
    standin::DumpSceneOptions unused;
    return standin::DumpSceneOptionsFor(kind, &unused);
}

bool IsAutomaticBehaviour(const std::string& name) {
    return InList(name, AutomaticBehaviours, sizeof(AutomaticBehaviours) / sizeof(AutomaticBehaviours[0]));
}

// A fixed text, separate from the parsing code: an option added to ParseOptions appears in --help
// only once a line is added here.
const char* UsageText() {
    return
        "Usage: OrvaneStandin.exe [options]\n"
        "A process laid out like the game's reference build: it loads plug-ins (*.asi), starts up like the\n"
        "game (CLR, d3d9.dll, game window, GetCursorPos patch, DirectInput mouse) and runs the camera engine\n"
        "on a game thread. Times (MS) count from the start of the process; -1 as a delay means never.\n"
        "\n"
        "Start-up:\n"
        "  --game-dir DIR            folder whose *.asi are loaded (default: the exe's folder)\n"
        "  --asi PATH                load this file instead of the folder's *.asi (may repeat)\n"
        "  --ini FILE                copy FILE next to each .asi as orvane-raw-mouse-fix.ini first\n"
        "  --initialize-asi 0|1|2    how often InitializeASI is called after loading (default 1)\n"
        "  --clr-delay-ms MS         load the stand-in CLR module (clr.dll) at MS (default 300)\n"
        "  --d3d9-delay-ms MS        load d3d9.dll at MS (default 300)\n"
        "  --window-delay-ms MS      create the game window at MS (default 400)\n"
        "  --patch-getcursorpos 0|1|2  patch User32!GetCursorPos never, once, or twice (default 1)\n"
        "  --patch-delay-ms MS       first GetCursorPos patch at MS, a second one 300 ms later (default 500)\n"
        "  --di-delay-ms MS          set the DirectInput mouse device pointer at MS (default 600)\n"
        "\n"
        "Game thread:\n"
        "  --game-start-ms MS        first frame not before MS (default 0)\n"
        "  --game-start-after-load-ms MS  first frame also not before MS after the plug-ins were loaded\n"
        "  --mouse FILE              per-frame mouse counts, one \"X,Y\" line per frame, '#' comments\n"
        "  --mouse-const X,Y         the same counts in every frame\n"
        "  --dt SECONDS              the engine's fixed frame time (default 0.0166667)\n"
        "  --frame-sleep-ms MS       pause between frames (default: dt)\n"
        "  --frames N                frames to run (default: the mouse script's length, else 120)\n"
        "  --seconds S               frames to run as S / dt\n"
        "  --aim-frames A:B          run the aimer's Update in frames A..B through both call sites\n"
        "  --takedown-frames A:B     the same, called from the takedown movement type\n"
        "  --aim-class zb|dlc1       which aimer class runs (default zb)\n"
        "\n"
        "Aiming scenarios:\n"
        "  --aim-path event|call|both  call sites that run Update in an aim frame (default both, event first)\n"
        "  --aim-target T[@A:B]      which Update runs (in frames A..B): aimer (--aim-class), zb, dlc1,\n"
        "                            numbered-class, case-function, case-class (decoys need --aim-scenarios)\n"
        "  --takedown-caller C[@A:B]  caller in --takedown-frames: class (default), function, chain4,\n"
        "                            chain5, case-decoy (the last three need --aim-scenarios)\n"
        "  --aim-scenarios           build the decoy names and classes, a numbered aimer class, takedown chains\n"
        "  --aim-yaw-rate F          every aimer's yaw rate (+0xEC; default 90)\n"
        "  --aim-pitch-scale F       every aimer's pitch scale (default 2)\n"
        "  --aim-limits MIN:MAX      every aimer's pitch limits (default -30:30)\n"
        "  --aim-factors X,Y         the player input's aim factors (+0x1B4, +0x1B8; default 1,1)\n"
        "  --aim-view F:Z:FOV:R[:split]  from frame F: zoom bit Z (0/1), view fov, remote view fov R at\n"
        "                            +0xA0/+0xC8 (0: none; split: at +0xC8 only) (may repeat)\n"
        "  --aim-null owner|limits|locals@A:B  null aimer +0x74 / +0x88 / frame Locals in frames A..B\n"
        "  --aim-dt DT@A:B           frame time in the aim frame's Locals in frames A..B\n"
        "  --aim-name-at NAME=INDEX  put aiming name NAME at that GNames index (null entries before it)\n"
        "  --aim-name-late NAME@F    NAME joins the name table (count grows) at frame F\n"
        "\n"
        "Keys and focus:\n"
        "  --key VK@MS               press VK (e.g. 0x77) at MS for 200 ms (SendInput; may repeat)\n"
        "  --key-hold VK@MS:DUR      hold VK down from MS for DUR ms (may repeat)\n"
        "  --focus-away MS:DUR       a second stand-in window takes the foreground at MS for DUR ms\n"
        "  --window-only             only show a window (used by --focus-away), for --run-ms\n"
        "\n"
        "Breakage:\n"
        "  --corrupt-row N           change one byte of signature row N (1..36; may repeat)\n"
        "  --header F=VALUE          F is sizeofimage, timestamp or machine (may repeat)\n"
        "  --prehook-slot OFFSET     another plug-in already owns this chase-camera slot (e.g. 0x13C;\n"
        "                            0x148 is the player-input slot)\n"
        "  --prehook-callsite ADDR   another plug-in already redirected this call (0x57A908 or 0x576AA8)\n"
        "  --hostile-tables KIND     damage the engine's name/object tables (may repeat): null-names,\n"
        "                            garbage-names, unreadable-name-entry, unreadable-names-page,\n"
        "                            unreadable-object, outer-loop, names-data-null, names-count-small,\n"
        "                            names-count-large, objects-count-small, objects-count-large,\n"
        "                            unreadable-object-slots\n"
        "  --dump-scene KIND         replace the engine tables with a scene made for the object dump:\n"
        "                            realistic, crowded, class-offset, tie, nameless, below-90,\n"
        "                            missing-class, names-1000, names-1001, names-1999999, names-2000000,\n"
        "                            objects-999, objects-1000, objects-4000000, objects-4000001,\n"
        "                            short-slots, large, benchmark\n"
        "  --dump-description FILE   write the scene's description (table headers, readable bytes)\n"
        "  --curve monotonic|turning|flat|falling  shape of the camera curve (default monotonic: the\n"
        "                            view pitch rises with the curve position)\n"
        "  --aim-name-far            place wanted aim names beyond the first 50000 names\n"
        "  --wide-aim-names          store the aim names as 16-bit name texts\n"
        "\n"
        "Game settings and behaviour:\n"
        "  --slider F                the game's own mouse sensitivity slider (default 1.0)\n"
        "  --input-bools N           player input flags: 0x1 gamepad, 0x2 invert Y, 0x4 invert X\n"
        "  --mouse-reports N         split each frame's counts into N axis events per axis (1..16)\n"
        "  --stick-const X,Y         gamepad right stick (-1..1) in every frame\n"
        "  --auto NAME               automatic camera behaviour in every frame (may repeat): moving,\n"
        "                            scripted-view, disguise, combat, initial-rotation, kismet, obstruction\n"
        "\n"
        "Run and results:\n"
        "  --run-ms MS               the run lasts MS: frames still due then are not run\n"
        "  --keep-alive-ms MS        without --run-ms: stay this long after the last frame (default 0)\n"
        "  --results FILE            write the summary and per-frame camera values as CSV\n"
        "  --verbose                 log each step to stdout\n"
        "  --help                    this text\n"
        "Exit codes: 0 done, 2 bad command line, 3 the image could not be built, 4 results not written.\n";
}

bool ParseOptions(int argc, wchar_t** argv, StandinOptions& options, std::string& error) {
    // Starts at 1 to skip argv[0]; i also advances inside the loop whenever an option consumes the
    // next argument.
    for (int i = 1; i < argc; ++i) {
        std::wstring name = argv[i];
        auto flag = [&](const wchar_t* wanted) { return name == wanted; };
        // Bare flags are handled first and take no value; "-h" and "/?" are accepted before the
        // "--" check below.
        if (flag(L"--help") || flag(L"-h") || flag(L"/?")) { options.help = true; continue; }
        if (flag(L"--verbose")) { options.verbose = true; continue; }
        if (flag(L"--window-only")) { options.windowOnly = true; continue; }
        if (flag(L"--aim-name-far")) { options.aimNameFar = true; continue; }
        if (flag(L"--wide-aim-names")) { options.wideAimNames = true; continue; }
        if (flag(L"--aim-scenarios")) { options.aim.scenarios = true; continue; }
        if (IsAimOption(name)) {
            // Fails when no argument follows the aim option or ParseAimOption refuses it. In the
            // first case the message shows empty quotes.
            if (i + 1 >= argc || !ParseAimOption(name, argv[i + 1], options.aim)) {
                error = "bad value '" + (i + 1 < argc ? Narrow(argv[i + 1]) : std::string()) + "' for " + Narrow(name) +
                        " (see --help)";
                return false;
            }
            ++i;
            continue;
        }

        // Every argument reaching this point must start with "--", so a stray value, such as an
        // extra argument after a flag, is caught here.
        if (name.compare(0, 2, L"--") != 0) {
            error = "unexpected argument '" + Narrow(name) + "' (see --help)";
            return false;
        }
        bool cameraOk = true;
        // ParseCameraFixOption returns true when it owns the name and reports the value's validity
        // through cameraOk. It is tried only when a next argument exists, so an owned name at the
        // end of argv falls through to the parsers below.
        if (i + 1 < argc && ParseCameraFixOption(name, argv[i + 1], options.cameraFix, cameraOk)) {
            if (!cameraOk) {
                error = "bad value '" + Narrow(argv[i + 1]) + "' for " + Narrow(name) + " (see --help)";
                return false;
            }
            ++i;
            continue;
        }
        bool lifetimeOk = true;
        // The plug-in lifetime options follow the same two-result pattern as the camera-fix ones.
        if (i + 1 < argc && ParsePluginLifetimeOption(name, argv[i + 1], options.lifetime, lifetimeOk)) {
            if (!lifetimeOk) {
                error = "bad value '" + Narrow(argv[i + 1]) + "' for " + Narrow(name) + " (see --help)";
                return false;
            }
            ++i;
            continue;
        }
        // Gets nullptr when no argument follows. Flag means no value was consumed, Value means the
        // next argument was, and Bad ends the run; any other result passes the name on.
        const CurveOptionParse curve = ParseCurveOption(name, i + 1 < argc ? argv[i + 1] : nullptr, options.curve);
        if (curve == CurveOptionParse::Flag) continue;
        if (curve == CurveOptionParse::Value) {
            ++i;
            continue;
        }
        if (curve == CurveOptionParse::Bad) {
            error = "bad or missing value for " + Narrow(name) + " (see --help)";
            return false;
        }
        // Only names listed in ValuedOptions get past here.
        if (!IsValuedOption(name)) {
            error = "unknown option " + Narrow(name) + " (see --help)";
            return false;
        }
        if (i + 1 >= argc) {
            error = "option " + Narrow(name) + " needs a value (see --help)";
            return false;
        }
        // Consumes the value now, so every branch below sees it and the loop resumes after it.
        std::wstring value = argv[++i];
        bool ok = true;
        // Scalar fields are assigned, so a repeated option's last value wins: "--frames 10
        // --frames 20" runs 20 frames. List fields append each occurrence.
        if (flag(L"--game-dir")) {
            options.gameDir = value;
        } else if (flag(L"--asi")) {
            options.asiFiles.push_back(value);
        } else if (flag(L"--ini")) {
            options.iniFile = value;
        } else if (flag(L"--initialize-asi")) {
            ok = ParseInt(value, 0, 2, options.initializeAsiCalls);
        } else if (flag(L"--clr-delay-ms")) {
            ok = ParseDelay(value, options.clrDelayMs);
        } else if (flag(L"--d3d9-delay-ms")) {
            ok = ParseDelay(value, options.d3d9DelayMs);
        } else if (flag(L"--window-delay-ms")) {
            ok = ParseDelay(value, options.windowDelayMs);
        } else if (flag(L"--patch-getcursorpos")) {
            ok = ParseInt(value, 0, 2, options.cursorPatchCount);
        } else if (flag(L"--patch-delay-ms")) {
            ok = ParseInt(value, 0, 3600000, options.cursorPatchDelayMs);
        } else if (flag(L"--di-delay-ms")) {
            ok = ParseDelay(value, options.directInputDelayMs);
        } else if (flag(L"--game-start-ms")) {
            ok = ParseInt(value, 0, 3600000, options.gameStartMs);
        } else if (flag(L"--mouse")) {
            options.mouseFile = value;
        } else if (flag(L"--mouse-const")) {
            std::wstring x, y;
            ok = SplitPair(value, L',', x, y) && ParseInt(x, -1000000, 1000000, options.mouseConstX) &&
                 ParseInt(y, -1000000, 1000000, options.mouseConstY);
            // Constant mode is on only when both counts parsed; the conflict with --mouse is
            // checked after the loop.
            options.mouseConstant = ok;
        } else if (flag(L"--dt")) {
            // The frame time must lie in (0, 1] seconds.
            ok = ParseDouble(value, options.dt) && options.dt > 0.0 && options.dt <= 1.0;
        } else if (flag(L"--frame-sleep-ms")) {
            ok = ParseInt(value, 0, 1000, options.frameSleepMs);
        } else if (flag(L"--frames")) {
            ok = ParseInt(value, 0, 10000000, options.frames);
        } else if (flag(L"--seconds")) {
            ok = ParseDouble(value, options.seconds) && options.seconds >= 0.0 && options.seconds <= 36000.0;
        } else if (flag(L"--aim-frames") || flag(L"--takedown-frames")) {
            FrameRange range;
            ok = ParseRange(value, range);
            (flag(L"--aim-frames") ? options.aimRanges : options.takedownRanges).push_back(range);
        } else if (flag(L"--aim-class")) {
            // Only the two exact names pass; aimVariant is 1 for dlc1 and 0 otherwise.
            ok = value == L"zb" || value == L"dlc1";
            options.aimVariant = value == L"dlc1" ? 1 : 0;
        } else if (flag(L"--key") || flag(L"--key-hold")) {
            KeyPress key;
            ok = ParseKey(value, flag(L"--key-hold"), key);
            options.keys.push_back(key);
        } else if (flag(L"--focus-away")) {
            FocusAway away;
            std::wstring at, duration;
            ok = SplitPair(value, L':', at, duration) && ParseInt(at, 0, 3600000, away.atMs) &&
                 ParseInt(duration, 1, 3600000, away.durationMs);
            options.focusAways.push_back(away);
        } else if (flag(L"--run-ms")) {
            ok = ParseInt(value, 0, 36000000, options.runMs);
        } else if (flag(L"--keep-alive-ms")) {
            ok = ParseInt(value, 0, 36000000, options.keepAliveMs);
        } else if (flag(L"--results")) {
            options.resultsFile = value;
        } else if (flag(L"--corrupt-row")) {
            int row = 0;
            ok = ParseInt(value, 1, 36, row);
            options.corruptRows.push_back(row);
        } else if (flag(L"--header")) {
            HeaderChange change;
            ok = ParseHeader(value, change);
            options.headerChanges.push_back(change);
        } else if (flag(L"--prehook-slot") || flag(L"--prehook-callsite")) {
            long long parsed = 0;
            // Both lists take any value from 0 to 0xFFFFFFFF, decimal or hex, through ParseLong's
            // cap.
            ok = ParseLong(value, parsed) && parsed >= 0;
            (flag(L"--prehook-slot") ? options.prehookSlots : options.prehookCallSites)
                .push_back(static_cast<unsigned long>(parsed));
        } else if (flag(L"--hostile-tables")) {
            std::string kind = Narrow(value);
            ok = IsHostileTableKind(kind);
            options.hostileTables.push_back(kind);
        } else if (flag(L"--dump-scene")) {
            options.dumpScene = Narrow(value);
            // The kind is stored and then checked against the dump-scene code's own list.
            ok = IsDumpSceneKind(options.dumpScene);
        } else if (flag(L"--dump-description")) {
            options.dumpDescription = value;
        } else if (flag(L"--auto")) {
            std::string behaviour = Narrow(value);
            ok = IsAutomaticBehaviour(behaviour);
            options.automatic.push_back(behaviour);
        } else if (flag(L"--slider")) {
            ok = ParseDouble(value, options.slider);
        } else if (flag(L"--input-bools")) {
            int bools = 0;
            ok = ParseInt(value, 0, 0xFF, bools);
            // Read as an int in 0..255, then stored as the flag word.
            options.inputBools = static_cast<unsigned long>(bools);
        } else if (flag(L"--mouse-reports")) {
            ok = ParseInt(value, 1, 16, options.mouseReports);
        } else if (flag(L"--stick-const")) {
            std::wstring x, y;
            // Each stick component must be finite and within -1..1 inclusive; stickConstant is set
            // only when both are.
            ok = SplitPair(value, L',', x, y) && ParseDouble(x, options.stickX) && ParseDouble(y, options.stickY) &&
                 std::fabs(options.stickX) <= 1.0 && std::fabs(options.stickY) <= 1.0;
            options.stickConstant = ok;
        } else if (flag(L"--curve")) {
            options.curveShape = Narrow(value);
            // Shapes are matched exactly after narrowing.
            ok = options.curveShape == "monotonic" || options.curveShape == "turning" ||
                 options.curveShape == "flat" || options.curveShape == "falling" || options.curveShape == "nan-band" ||
                 options.curveShape == "inf-band" || options.curveShape == "noise";
        } else if (flag(L"--game-start-after-load-ms")) {
            ok = ParseInt(value, 0, 3600000, options.gameStartAfterLoadMs);
        }
        // One error path for every branch above. ok stays true for branches that take the text as
        // it is, such as paths and file names.
        if (!ok) {
            error = "bad value '" + Narrow(value) + "' for " + Narrow(name) + " (see --help)";
            return false;
        }
    }
    // Checked after the loop, so the conflict is found whichever of the two options comes first.
    if (options.mouseConstant && !options.mouseFile.empty()) {
        error = "--mouse and --mouse-const exclude each other";
        return false;
    }
    return true;
}

// Precedence: an explicit --frames, then --seconds, then --run-ms, then the mouse script's length,
// then 120. Each earlier source is skipped while its value is negative.
int FramesToRun(const StandinOptions& options, int mouseScriptFrames) {
    if (options.frames >= 0) return options.frames;
    // Rounds to nearest: with --dt 0.0166667 and --seconds 2, 2 / 0.0166667 is about 119.9998,
    // which gives 120 frames.
    if (options.seconds >= 0.0) return static_cast<int>(std::lround(options.seconds / options.dt));
    if (options.runMs >= 0) return -1;  // bounded by time alone
    // A script of 0 frames falls through to the default of 120.
    if (mouseScriptFrames > 0) return mouseScriptFrames;
    return 120;
}
