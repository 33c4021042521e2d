// The stand-in's command line: what to load, what the game thread plays, which parts of the image to
// break on purpose, and what each scenario (scenarios/ScenarioList.cpp) does.
#pragma once
#include <string>
#include <vector>

#include "OptionValues.h"
#include "scenarios/AimOptions.h"
#include "scenarios/CameraOptions.h"
#include "scenarios/CameraOrderOptions.h"
#include "scenarios/ClockOptions.h"
#include "scenarios/CurveOptions.h"
#include "scenarios/DumpOptions.h"
#include "scenarios/KeysOptions.h"
#include "scenarios/LifetimeOptions.h"
#include "scenarios/StrictOptions.h"
#include "scenarios/TimelineOptions.h"

// --frame-after-log F@TEXT: frame F starts only once the plug-in's log holds TEXT.
struct FrameLogWait {
    long long frame = 0;
    std::string text;
};

struct HeaderChange {
    std::string field;        // "sizeofimage", "timestamp" or "machine"
    unsigned long value = 0;  // the value written over the stamped one
};

// The whole command line: the game's own options here, each scenario's in its options struct
// (scenarios/*Options.h). A few scenarios' structs are bases, so that their fields keep their short names.
struct StandinOptions : TimelineOptions, KeyOptions, AimFrameOptions {
    bool help = false;                    // --help: print the usage and exit 0
    bool verbose = false;                 // --verbose: one stdout line per start-up step
    std::wstring gameDir;                 // --game-dir: where *.asi are looked for; empty = exe folder
    std::vector<std::wstring> asiFiles;   // --asi: load exactly these instead of the folder's *.asi
    std::wstring iniFile;                 // --ini: copied next to each .asi before it is loaded
    std::wstring pluginDir;               // --plugin-dir: another loader loads the plug-in from here
    int initializeAsiCalls = 1;           // --initialize-asi 0|1|2
    int gameStartMs = 0;                  // --game-start-ms: first frame not before this time
    std::wstring mouseFile;               // --mouse: per-frame "X,Y" counts
    bool mouseConstant = false;           // --mouse-const given
    int mouseConstX = 0;                  // --mouse-const X,Y
    int mouseConstY = 0;
    double dt = 1.0 / 60.0;               // --dt: the engine's fixed frame time in seconds
    int frameSleepMs = -1;                // --frame-sleep-ms: pacing; -1 = dt in milliseconds
    int frames = -1;                      // --frames; -1 = from --seconds, the mouse script or 120
    double seconds = -1.0;                // --seconds
    std::string framesAfterLog;           // --frames-after-log TEXT: the first frame waits for TEXT the same way
    std::vector<FrameLogWait> frameLogWaits;  // --frame-after-log F@TEXT (may repeat)
    int runMs = -1;                       // --run-ms: hard bound of the whole run; -1 = none
    int keepAliveMs = 0;                  // --keep-alive-ms after the last frame
    std::string keepAliveUntilLog;        // --keep-alive-until-log TEXT: also until the log gets TEXT after it
    std::wstring resultsFile;             // --results
    std::vector<int> corruptRows;         // --corrupt-row N
    std::vector<HeaderChange> headerChanges;  // --header field=value
    std::vector<unsigned long> prehookSlots;  // --prehook-slot OFFSET
    std::vector<unsigned long> prehookCallSites;  // --prehook-callsite ADDRESS
    std::vector<std::string> hostileTables;   // --hostile-tables KIND
    unsigned long foreignCopyClaim = 0;       // --foreign-copy-claim VALUE; 0 = none
    double slider = 1.0;                  // --slider: the game's own mouse sensitivity slider
    unsigned long inputBools = 0;         // --input-bools: 0x1 gamepad, 0x2 invert Y, 0x4 invert X
    int mouseReports = 1;                 // --mouse-reports: axis events per axis and frame (1..16)
    bool stickConstant = false;           // --stick-const given
    double stickX = 0.0;                  // --stick-const X,Y: gamepad right stick every frame
    double stickY = 0.0;
    std::vector<std::string> automatic;   // --auto NAME: automatic camera behaviour in every frame
    CameraFixOptions cameraFix;           // --mouse-deltas, --pause, ... (CameraOptions.h)
    CurveRunOptions curve;                // --curve, --camera2-frames, ... (CurveOptions.h)
    AimScenarioOptions aim;               // --aim-path, --aim-target, --takedown-caller, ... (AimOptions.h)
    StrictOptions strict;                 // --mouse-keys, --dt-jitter, ... (StrictOptions.h)
    PluginLifetimeOptions lifetime;       // --load-asi-after-frames, --unload-asi-when (LifetimeOptions.h)
    DumpOptions dump;                     // --dump-scene, --dump-description (DumpOptions.h)
    ClockOptions clock;                   // --clock, --hitch (ClockOptions.h)
    CameraOrderOptions cameraOrder;       // --camera-rounds, --destroy-camera, ... (CameraOrderOptions.h)

    // Start of the frames relative to the plug-ins' load, for runs that need the plug-in's fix in place
    // from the first frame however slowly the process started.
    int gameStartAfterLoadMs = -1;        // --game-start-after-load-ms: first frame not before MS after the
                                          // plug-ins were loaded; -1 = off
};
