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
    uint32_t extraCameras[MaxExtraChaseCameras];     // ImageOptions::extraChaseCameras more chase cameras
    int extraCameraCount;
};
extern EngineGlobals Engine;   // game thread (and the build, before the game thread starts)

// The chase camera of a FrameInput::camera index: 0 and 1 the image's two, 2.. the extra ones; camera 0
// for an index that names none.
uint32_t ChaseCameraObject(int index);

// Writes the stock functions at their host addresses, their mirrors, the virtual tables and the
// script executor with its call sites.
void WriteHostFunctions();
void WriteScriptExecutor();
// Engine tables, classes, instances; false with LastImageError set when the arena cannot be had.
bool BuildEngineData(const ImageOptions& options);
void SetImageError(const char* text);

// Runs one script function through a call site as the engine's CallFunction / ProcessEvent do.
// nullLocals leaves the frame's Locals pointer null.
void RunScriptFunction(ScriptPath path, uint32_t object, uint32_t function, float dt, uint32_t previousNode,
                       bool nullLocals = false);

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
// ---------------------------------------------------------------------------------------------
// Aiming scenarios (AimScenarios.cpp). The objects are built by EngineData.cpp when
// ImageOptions::aimScenarios is set (0 otherwise).
struct AimScenarioObjects {
    uint32_t numberedClass, numberedUpdate, numberedAimer;  // class "ZBHijackAimer" number 1, its Update, an aimer
    uint32_t caseFunction;                    // "update" of ZBHijackAimer (run on the ZB aimer)
    uint32_t caseClass, caseClassUpdate, caseClassAimer;    // class "ZBHIJACKAIMER", its "Update", an aimer
    uint32_t takedownChain4, takedownChain5;  // the takedown class is the 4th / 5th object of their Outer chain
    uint32_t caseTakedownFunction;            // a function of class "zbmovementtype_tobrin_takedown"
    int32_t lateNameIndex;                    // -1: no name held back
    uint32_t lateNameEntry;                   // its FNameEntry, published by ReleaseLateAimName
    int32_t fullNameCount;                    // GNames count once it is published
};
extern AimScenarioObjects AimExtras;

void AimingFrame(const FrameInput& in);
// The stock script's view of a scenario "Update": true when node is one and object its aimer.
bool IsScenarioAimerUpdate(uint32_t node, uint32_t object);
// Called by ProcessInternal when a script function has finished, before control returns to the call site.
void NoteScriptEnd(uint32_t object);
// Every aimer object (0 entries skipped).
void AimerObjects(uint32_t out[4]);

}  // namespace standin
