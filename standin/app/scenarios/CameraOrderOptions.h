// Call orders of several chase cameras and the aimer within one frame, as an engine that ticks its
// cameras in two passes makes them: every camera's GetTweakYaw (with what comes before it and the
// automatic moves) first, then every camera's curve step; an aim frame's aimer between the two rounds;
// a camera destroyed between its two calls; a camera that stops updating while the others go on.
#pragma once
#include <string>
#include <vector>

// CAMERA@FRAME of --destroy-camera and --camera-stops.
struct CameraAtFrame {
    int camera = 0;
    long long frame = 0;
};

struct CameraOrderOptions {
    int roundCameras = 0;                   // --camera-rounds N: cameras 0..N-1 every frame, in two rounds
    std::vector<CameraAtFrame> destroyed;   // --destroy-camera K@F: no curve round in F, gone afterwards
    std::vector<CameraAtFrame> stops;       // --camera-stops K@F: left out from frame F on
    std::wstring logFile;                   // --call-order-log FILE: each frame's calls, in order
};
