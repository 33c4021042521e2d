// The real plug-in loaded the ways ASI loaders load it, while the game already runs frames: from a proxy
// DLL's DllMain under the loader lock, and on the game thread inside its own call of a kernel32 import.
// Its hooks then go in between frames the game keeps playing; no count may be lost on the way.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CameraFixRun.h"

using namespace camerafix;

namespace {

struct LoadCase {
    const char* what;
    std::vector<std::wstring> args;
    const char* loadLine;  // the stand-in's step that says where the plug-ins were loaded
    const char* thread;    // ... on which thread
    const char* lock;      // ... and whether that thread held the loader lock
    size_t loadFrame;      // no frame before this one can have been hooked
};

// Checks one run and returns its figures for the test's output.
std::string CheckLoadedDuringFrames(const LoadCase& c, const GameRun& run) {
    INFO(run.process.output);
    INFO(run.Log());
    const Results& r = run.results;
    const std::string& out = run.process.output;
    const size_t at = out.find(c.loadLine);
    REQUIRE(at != std::string::npos);
    const std::string loadLine = out.substr(at, out.find('\n', at) - at);
    CHECK(loadLine.find(c.thread) != std::string::npos);
    CHECK(loadLine.find(c.lock) != std::string::npos);
    CHECK(FindLine(run.log, "fix: installed: ") >= 0);
    CHECK(r.summary.at("convention_faults") == "0");

    const size_t first = FirstHookedFrame(r);
    REQUIRE(first < r.frames.size());
    CHECK(first >= c.loadFrame);
    const TakenFrames seen = CheckRawYaw(r, first, RotationUnitsPerBaseCount);
    CHECK(seen.liveFrames > 0);

    // Over the whole run, through the frames in which the rows went in one by one: every count either
    // reached the game's own axis or turned the camera by its units. A camera unseen for 0.25 s starts
    // afresh and rightly drops what was pending, so the sum holds when the frame times rule that out.
    const FrameTiming time{r.frames};
    bool mayHaveRebased = false;
    long long takenSum = 0;
    double addedSum = 0.0;
    for (size_t i = 0; i < r.frames.size(); ++i) {
        const int counts = static_cast<int>(r.At(i, "counts_x"));
        if (counts != 0 && r.At(i, "aturn_events") == 0.0) takenSum += counts;
        addedSum += std::round(r.At(i, "tweak_yaw_out") - r.At(i, "tweak_yaw_stock"));
        if (i > 0 && RebaseBetween(time, i - 1, i) != Rebase::No) mayHaveRebased = true;
    }
    if (mayHaveRebased) MESSAGE("a frame came late enough for a re-base: the whole-run sum is not judged");
    else CHECK(std::fabs(addedSum - RotationUnitsPerBaseCount * static_cast<double>(takenSum)) < 1.0);

    std::ostringstream figures;
    figures << c.what << ": " << r.frames.size() << " frames, first hooked " << first << ", " << seen.takenFrames
            << " of " << seen.mouseFrames << " mouse frames taken";
    return figures.str();
}

}  // namespace

TEST_CASE("load timing: loaded from a proxy's DllMain or on the game thread mid-frame, the fix goes in and no count is lost") {
    const LoadCase cases[] = {
        // A DllMain or InitializeASI that waits for its monitor thread to start (a new thread cannot
        // start while the loader lock is held), or for anything else that needs the lock, never returns
        // here: the stand-in hangs inside the proxy's DllMain.
        {"proxy DllMain after 30 frames",
         {L"--asi-load-from", L"proxy-dllmain", L"--load-asi-after-frames", L"30"},
         "asi: loading from OrvaneStandinProxy.dll's DllMain (process attach) on thread ", "(the main thread)",
         "loader lock held: yes", 30},
        // Loaded by the game thread itself: a DllMain or InitializeASI that waits for its hooks to be
        // called by the game never returns here, as the game thread is the one waiting. A count taken
        // out of the stock path before the hook that applies it is in shows in the whole-run sum
        // whenever a frame falls between the two.
        {"game thread at its first frame", {L"--asi-load-from", L"game-thread"},
         "asi: loading from the game's kernel32!GetTickCount call in frame 0 on thread ", "(the game thread)",
         "loader lock held: no", 0},
        {"game thread after 30 frames", {L"--asi-load-from", L"game-thread", L"--load-asi-after-frames", L"30"},
         "asi: loading from the game's kernel32!GetTickCount call in frame 30 on thread ", "(the game thread)",
         "loader lock held: no", 30},
    };
    for (const LoadCase& c : cases) {
        CAPTURE(std::string(c.what));
        GameRun run;
        StartGameFolder(run, "");
        // Frames run without a pause; the GetCursorPos patch planned at 500 ms waits for the fix's
        // installation, and the end of the run keeps its distance to the patch: about 3.5 s more frames.
        std::vector<std::wstring> args = {L"--mouse-const", L"3,0", L"--frame-sleep-ms", L"1", L"--run-ms", L"4000",
                                          L"--patches-after-log", L"fix: installed"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunGame(run, args);
        MESSAGE(CheckLoadedDuringFrames(c, run));
    }
}
