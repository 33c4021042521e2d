// State shared by the stand-in's host functions, script executor, engine data and frame loop.
#pragma once
#include <cstdint>

#include "HostImage.h"
#include "HostMemory.h"

namespace standin {

struct Vec3 {
    float x, y, z;
};

struct RotationSpeed {   // result of the obstruction rotation speed function
    int32_t yawRate;     // rotation units per second
    int32_t pitchRate;
    int32_t roll;
    uint32_t flags;
};

struct EngineGlobals {
    const FrameInput* frame;   // the frame being played; null outside EngineFrame
    StockCalls calls;          // stock function run counts
    HostObjects objects;       // addresses of the host objects that the engine plays with
    int32_t nameIndexStickRight, nameIndexStickUp;   // gamepad axis keys
    uint32_t otherUpdateFunction;                    // "Update" of QRCam_Chase
    uint32_t tickFunction;                           // "Tick" of ZBPlayerController
    uint32_t aimTickFunction;                        // a function of ZBMovementType_Tobrin_Aim
    uint32_t takedownFunction;                       // a function of the takedown type
    uint64_t frames;
    float aTurnSeen, aLookUpSeen;
};
extern EngineGlobals Engine;   // game thread (and the build, before the game thread starts)

// Writes the stock functions at their host addresses, their mirrors, the virtual tables and the
// script executor with its call sites.
void WriteHostFunctions();
void WriteScriptExecutor();
// Engine tables, classes, instances; false with LastImageError set when the arena cannot be had.
bool BuildEngineData(const ImageOptions& options);
void SetImageError(const char* text);

// Runs one script function through a call site as the engine's CallFunction / ProcessEvent do.
void RunScriptFunction(ScriptPath path, uint32_t object, uint32_t function, float dt, uint32_t previousNode);

// Curve geometry of a chase camera's m_settings (stand-in's design).
Vec3 CurveCameraPlacement(uint32_t settings, float t);
Vec3 CurvePoiPlacement(uint32_t settings, float t);

// The curve step record (CurveStep.cpp): around the engine's slot +0x158 call, and from inside the
// stock getNewCurvePosition.
void BeginCurveStep(int camera, float positionIn);
void EndCurveStep(float positionOut);
void StockCurveStepEntered(uint32_t camera, float positionIn);
void StockCurveStepLeft(float positionOut);
// View pitch straight from the curve geometry, without the host functions (works for null m_settings).
double DirectViewPitch(uint32_t settings, float t);

}  // namespace standin
