// A scenario: one kind of play a test can ask of the stand-in game (camera fix, curve step, aiming, ...).
// Its module owns the command-line rows that set it up, its options struct (a part of StandinOptions),
// the work it does before and during the frames, and the results columns that show what happened.
// ScenarioList.cpp lists the scenarios; the option table, the start-up timeline, the game loop and the
// results file walk that list in its order.
#pragma once
#include <string>
#include <vector>

#include "OptionRow.h"
#include "ResultCells.h"

struct StandinOptions;
struct FramePlan;
namespace standin {
struct ImageOptions;
struct FrameInput;
}  // namespace standin

// A start-up event of the main thread, at a process time (StartupTimeline.cpp fires them in time order).
enum class EventKind { LoadClr, LoadD3d9, CreateWindow, PatchCursor, DirectInputMouse, KeyDown, KeyUp, FocusAway };

struct TimedEvent {
    int atMs;          // process time at which it fires
    EventKind kind;
    int argument;      // patch number, virtual key or duration, by kind
};

// Every member but the name may be left out (null): a scenario fills only what it needs.
struct Scenario {
    const char* name = "";
    const std::vector<OptionRow>* options = nullptr;     // its rows; --help lists them under each row's section
    const std::vector<ResultColumn>* columns = nullptr;  // its frame columns, after those of earlier scenarios
    // Main thread, once the command line is read: the files it reads. False: exit 2, error says why.
    bool (*load)(StandinOptions& options, std::string& error) = nullptr;
    // Main thread: its start-up events (kept in list order among events of the same time).
    void (*addEvents)(const StandinOptions& options, std::vector<TimedEvent>& events) = nullptr;
    // Main thread, before the host image is built / after (then before any plug-in loads; false: exit 3).
    void (*shapeImage)(const StandinOptions& options, standin::ImageOptions& image) = nullptr;
    bool (*setUp)(const StandinOptions& options, std::string& error) = nullptr;
    // Game thread: once before the first frame; then every frame: plan it, put it into the engine's
    // input right before the engine runs it, and afterwards undo what was only for that frame and
    // record the frame's values for the columns (one row per frame, read after the thread has ended).
    void (*beforeFirstFrame)(const StandinOptions& options) = nullptr;
    void (*planFrame)(const StandinOptions& options, FramePlan& plan) = nullptr;
    void (*enterFrame)(const FramePlan& plan, standin::FrameInput& input) = nullptr;
    void (*leaveFrame)(const StandinOptions& options, const FramePlan& plan) = nullptr;
    // Main thread, after the frames: its lines of the results' summary block.
    void (*summarize)(const StandinOptions& options, std::string& text) = nullptr;
};

// Every scenario, in the fixed order of ScenarioList.cpp.
const std::vector<const Scenario*>& Scenarios();

// The scenarios, each defined in its own module (its options struct in the module's *Options.h).
extern const Scenario TimelineScenario;     // TimelineScenario.cpp
extern const Scenario KeysScenario;         // KeysScenario.cpp
extern const Scenario DumpScenario;         // DumpScenario.cpp
extern const Scenario CameraScenario;       // CameraScenario.cpp
extern const Scenario CurveScenario;        // CurveScenario.cpp
extern const Scenario AimScenario;          // AimScenario.cpp
extern const Scenario StrictScenario;       // StrictScenario.cpp
extern const Scenario LifetimeScenario;     // LifetimeScenario.cpp
extern const Scenario ClockScenario;        // ClockScenario.cpp
extern const Scenario CameraOrderScenario;  // CameraOrderScenario.cpp
