/*
 * Turns the --camera-rounds, --destroy-camera and --camera-stops options into a camera list for
 * each frame and can log the call order the engine bridge reports back. PlanFrame rebuilds the
 * shared Rounds from the options before each frame. EnterFrame hands the engine a pointer to
 * Rounds, and LeaveFrame stores standin::FrameCallOrder for the frame just run. Summarize writes
 * the collected lines after the game thread has ended. ShapeImage makes sure the image holds
 * enough chase cameras for the requested rounds.
 */
#include "CameraOrderOptions.h"

#include <windows.h>

#include <algorithm>

#include "EngineBridge.h"
#include "HostImage.h"
#include "Options.h"
#include "Scenario.h"
#include "StandinLog.h"

namespace {

constexpr int FirstExtraCamera = 2;  // cameras 0 and 1 are the image's own; 2.. the extra ones

// Parses "K@F" and appends an entry only when both parts are whole numbers in range: K from 0 to
// MaxRoundCameras - 1, and F from 0 to LastFrame. For example, "3@120" appends camera 3 at frame
// 120, while "3@" or "3@1@2" appends nothing and returns false.
bool AddCameraAtFrame(const std::wstring& text, std::vector<CameraAtFrame>& list) {
    CameraAtFrame entry;
    std::vector<std::wstring> f;
    if (!SplitExactly(text, L'@', 2, f) || !ParseWhole(f[0], 0, standin::MaxRoundCameras - 1, entry.camera) ||
        !ParseWhole(f[1], 0, LastFrame, entry.frame))
        return false;
    list.push_back(entry);
    return true;
}

const std::vector<OptionRow> Rows = {
    {StrictnessSection, "--camera-rounds", "N",
     "every frame updates chase cameras 0..N-1 (1..16; more than 2 adds extra\n"
     "cameras) in two rounds: every camera's GetTweakYaw, then every curve\n"
     "step; an aim frame's aimer runs between the rounds",
     [](auto& o, auto& v) { return ParseWhole(v, 1, standin::MaxRoundCameras, o.cameraOrder.roundCameras); }},
    {StrictnessSection, "--destroy-camera", "K@F",
     "with --camera-rounds: camera K is destroyed in frame F between its\n"
     "GetTweakYaw and its curve step, and never updated again (may repeat)",
     [](auto& o, auto& v) { return AddCameraAtFrame(v, o.cameraOrder.destroyed); }},
    {StrictnessSection, "--camera-stops", "K@F",
     "with --camera-rounds: camera K is not updated from frame F on, the\n"
     "others go on (may repeat)",
     [](auto& o, auto& v) { return AddCameraAtFrame(v, o.cameraOrder.stops); }},
    {StrictnessSection, "--call-order-log", "FILE",
     "write each frame's camera rounds as the engine called them, one\n"
     "\"F: y0 y1 a c0 c1\" line per frame (y yaw, a aimer, c curve step, x destroyed)",
     [](auto& o, auto& v) { o.cameraOrder.logFile = v; return true; }},
};

// PlanFrame rebuilds this before every frame, and the engine reads it during the frame through the
// pointer that EnterFrame hands over.
standin::CameraRounds Rounds;    // game thread: the current frame's
std::vector<std::string> Lines;  // game thread; read after it has ended

// Camera K is out of frame F: it stopped at or before F, or was destroyed before F.
bool CameraOut(const CameraOrderOptions& order, int camera, long long frame) {
    // A stop counts from its own frame on, but a destruction counts only from the frame after.
    // With 2@5, --camera-stops drops camera 2 already in frame 5. --destroy-camera keeps it in
    // frame 5's list, so it still gets its GetTweakYaw there, and drops it from frame 6.
    for (const CameraAtFrame& stop : order.stops) {
        if (stop.camera == camera && stop.frame <= frame) return true;
    }
    for (const CameraAtFrame& gone : order.destroyed) {
        if (gone.camera == camera && gone.frame < frame) return true;
    }
    return false;
}

void ShapeImage(const StandinOptions& options, standin::ImageOptions& image) {
    // --camera-rounds 5 needs cameras 2, 3 and 4, so it asks for 3 extra cameras. For 2 or fewer
    // the difference is 0 or negative, and max keeps the count the image already has, which also
    // keeps any larger count.
    image.extraChaseCameras = std::max(image.extraChaseCameras, options.cameraOrder.roundCameras - FirstExtraCamera);
}

void PlanFrame(const StandinOptions& options, FramePlan& plan) {
    const CameraOrderOptions& order = options.cameraOrder;
    // Cleared first so that neither a previous frame's cameras nor its destroyed index carry over,
    // even when rounds are off.
    Rounds = standin::CameraRounds{};
    if (order.roundCameras <= 0) return;
    for (int camera = 0; camera < order.roundCameras; ++camera) {
        // Cameras are listed in ascending order. The count is at most roundCameras, which the
        // option caps at MaxRoundCameras.
        if (!CameraOut(order, camera, plan.frame)) Rounds.cameras[Rounds.count++] = camera;
    }
    for (const CameraAtFrame& gone : order.destroyed) {
        // If several entries name this frame, the last one in option order wins.
        if (gone.frame == plan.frame) Rounds.destroyed = gone.camera;
    }
}

void EnterFrame(const FramePlan& plan, standin::FrameInput& input) {
    // A frame in which every camera is out leaves input.rounds untouched.
    if (Rounds.count > 0) input.rounds = &Rounds;
    (void)plan;
}

void LeaveFrame(const StandinOptions& options, const FramePlan& plan) {
    if (options.cameraOrder.logFile.empty()) return;
    // Lines are collected only when a log file was asked for. Each line is the frame number, a
    // colon, and the order string for the frame just run.
    Lines.push_back(std::to_string(plan.frame) + ": " + standin::FrameCallOrder());
}

void Summarize(const StandinOptions& options, std::string&) {
    if (options.cameraOrder.logFile.empty()) return;
    std::string text;
    for (const std::string& line : Lines) text += line + "\r\n";
    // Lines end in CR LF. A failed write ends the run through Fail, which reports the path and the
    // Windows error code.
    if (!WriteTextFile(options.cameraOrder.logFile, text))
        Fail("cannot write the call-order log %s (%lu)", Utf8(options.cameraOrder.logFile).c_str(), GetLastError());
}

}  // namespace

const Scenario CameraOrderScenario = {
    .name = "order",
    .options = &Rows,
    .shapeImage = ShapeImage,
    .planFrame = PlanFrame,
    .enterFrame = EnterFrame,
    .leaveFrame = LeaveFrame,
    .summarize = Summarize,
};
