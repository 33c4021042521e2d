// The stand-in's command line: what to load, when each start-up event happens, what the game thread
// plays, and which parts of the image to break on purpose.
#pragma once
#include <string>
#include <vector>

#include "CameraOptions.h"
#include "CurveOptions.h"
#include "AimScenario.h"
#include "StrictOptions.h"
#include "PluginLifetime.h"

constexpr int NeverMs = -1;  // a delay option given as -1: the event does not happen at all

struct KeyPress {
    unsigned virtualKey = 0;  // Windows virtual-key code
    int atMs = 0;             // key down, milliseconds after the process started
    int holdMs = 0;           // key up this long after the key down
};

struct FocusAway {
    int atMs = 0;             // the second window appears
    int durationMs = 0;       // and stays in the foreground this long
};

struct FrameRange {
    int first = 0;            // first frame of the range (0-based, inclusive)
    int last = -1;            // last frame (inclusive); last < first means an empty range
};

struct HeaderChange {
    std::string field;        // "sizeofimage", "timestamp" or "machine"
    unsigned long value = 0;  // the value written over the stamped one
};

struct StandinOptions {
    bool help = false;                    // --help: print the usage and exit 0
    bool verbose = false;                 // --verbose: one stdout line per start-up step
    bool windowOnly = false;              // --window-only: just a window (the focus thief)
    std::wstring gameDir;                 // --game-dir: where *.asi are looked for; empty = exe folder
    std::vector<std::wstring> asiFiles;   // --asi: load exactly these instead of the folder's *.asi
    std::wstring iniFile;                 // --ini: copied next to each .asi before it is loaded
    int initializeAsiCalls = 1;           // --initialize-asi 0|1|2
    int d3d9DelayMs = 300;                // --d3d9-delay-ms
    int clrDelayMs = 300;                 // --clr-delay-ms
    int windowDelayMs = 400;              // --window-delay-ms
    int cursorPatchCount = 1;             // --patch-getcursorpos 0|1|2
    int cursorPatchDelayMs = 500;         // --patch-delay-ms: first patch; a second one 300 ms later
    int directInputDelayMs = 600;         // --di-delay-ms
    int gameStartMs = 0;                  // --game-start-ms: first frame not before this time
    std::wstring mouseFile;               // --mouse: per-frame "X,Y" counts
    bool mouseConstant = false;           // --mouse-const given
    int mouseConstX = 0;                  // --mouse-const X,Y
    int mouseConstY = 0;
    double dt = 1.0 / 60.0;               // --dt: the engine's fixed frame time in seconds
    int frameSleepMs = -1;                // --frame-sleep-ms: pacing; -1 = dt in milliseconds
    int frames = -1;                      // --frames; -1 = from --seconds, the mouse script or 120
    double seconds = -1.0;                // --seconds
    std::vector<FrameRange> aimRanges;    // --aim-frames A:B
    std::vector<FrameRange> takedownRanges;  // --takedown-frames A:B
    int aimVariant = 0;                   // --aim-class zb|dlc1: 0 or 1
    std::vector<KeyPress> keys;           // --key / --key-hold
    std::vector<FocusAway> focusAways;    // --focus-away
    // --keys-after-log TEXT: key and focus events wait until the plug-in's log holds TEXT (the plug-in
    // is ready for them), however slowly it started; later events keep their spacing.
    std::string keysAfterLog;
    std::string framesAfterLog;           // --frames-after-log TEXT: the first frame waits for TEXT the same way
    // --patches-after-log TEXT: the first GetCursorPos patch waits for TEXT, the second one for the
    // plug-in's report of the first.
    std::string patchesAfterLog;
    int runMs = -1;                       // --run-ms: hard bound of the whole run; -1 = none
    int keepAliveMs = 0;                  // --keep-alive-ms after the last frame
    std::wstring resultsFile;             // --results
    std::vector<int> corruptRows;         // --corrupt-row N
    std::vector<HeaderChange> headerChanges;  // --header field=value
    std::vector<unsigned long> prehookSlots;  // --prehook-slot OFFSET
    std::vector<unsigned long> prehookCallSites;  // --prehook-callsite ADDRESS
    std::vector<std::string> hostileTables;   // --hostile-tables KIND
    std::string curveShape = "monotonic";     // --curve monotonic|turning|flat
    bool aimNameFar = false;              // --aim-name-far: wanted aim names beyond the first 50000
    bool wideAimNames = false;            // --wide-aim-names: the aim names as 16-bit name texts
    double slider = 1.0;                  // --slider: the game's own mouse sensitivity slider
    unsigned long inputBools = 0;         // --input-bools: 0x1 gamepad, 0x2 invert Y, 0x4 invert X
    int mouseReports = 1;                 // --mouse-reports: axis events per axis and frame (1..16)
    bool stickConstant = false;           // --stick-const given
    double stickX = 0.0;                  // --stick-const X,Y: gamepad right stick every frame
    double stickY = 0.0;
    std::vector<std::string> automatic;   // --auto NAME: automatic camera behaviour in every frame
    CameraFixOptions cameraFix;           // the camera-fix scenario options (CameraOptions.h)
    CurveRunOptions curve;                // the curve step block (CurveOptions.h)
    AimScenarioOptions aim;               // --aim-path, --aim-target, --takedown-caller, ... (AimScenario.h)
    StrictOptions strict;                 // --mouse-keys, --dt-jitter, ... (StrictOptions.h)
    PluginLifetimeOptions lifetime;       // --load-asi-after-frames, --unload-asi-when (PluginLifetime.h)
    // Object dump scenes (standin/host/DumpScene.h):
    std::string dumpScene;                // --dump-scene KIND: engine tables made for the object dump
    std::wstring dumpDescription;         // --dump-description FILE: what the scene holds, for tests

    // Start of the frames relative to the plug-ins' load, for runs that need the plug-in's fix in place
    // from the first frame however slowly the process started.
    int gameStartAfterLoadMs = -1;        // --game-start-after-load-ms: first frame not before MS after the
                                          // plug-ins were loaded; -1 = off
};

// Parses argv[1..] with the option table (OptionTable.h). On error returns false with a one-line
// message in error; the caller exits 2.
bool ParseOptions(int argc, wchar_t** argv, StandinOptions& options, std::string& error);
// The documented command line, as --help prints it: made from the option table.
std::string UsageText();
// Frames the game thread runs, from --frames, --seconds, the mouse script length or the default.
int FramesToRun(const StandinOptions& options, int mouseScriptFrames);
