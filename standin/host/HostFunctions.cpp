// The host's stock player-input and chase-camera functions, with the stand-in's own behaviour: the
// mouse reaches the camera as an emulated stick (clamped axis values, a yaw velocity that ramps up and
// down), the curve position follows the vertical stick, and the automatic moves really turn the yaw.
#include <cmath>
#include <cstring>
#include <limits>

#include "EngineInternal.h"
#include "FrameProbe.h"
#include "HostLayout.h"
#include "PageProtection.h"

namespace standin {

namespace {

constexpr float StickYawRate = 18000.0f;        // rotation units per second at full stick
constexpr float StickYawAccel = 40000.0f;       // ramp towards that rate, units per second squared
constexpr float StickYawBrake = 80000.0f;       // ramp back to rest without input
constexpr float StickDeadZone = 0.05f;
constexpr float DutchingRate = 1200.0f;         // yaw deltas of the automatic moves, units per second
constexpr float CombatRate = 2400.0f;
constexpr float InitialRate = 1800.0f;
constexpr int32_t ObstructionYawRate = 1500;
constexpr int32_t ObstructionPitchRate = -300;
constexpr float TiltTarget = 0.35f;             // curve position the camera drifts to while moving
constexpr float ScriptedTarget = 0.8f;          // curve position of a scripted view
constexpr float DefaultCurveSpeed = 0.8f;
constexpr float BrokenBandStart = 0.70f;        // where the broken curves answer nonsense (exclusive)
constexpr float BrokenBandEnd = 0.74f;

bool InBrokenBand(float t) { return t > BrokenBandStart && t < BrokenBandEnd; }

// The curve functions of an UnwrittenBand curve write nothing there: the caller's floats stay as they were.
bool LeavesResultUnwritten(uint32_t settings, float t) {
    return settings && Field<int32_t>(settings, SetShape) == static_cast<int32_t>(CurveShape::UnwrittenBand) &&
           InBrokenBand(t);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

const FrameInput& Scenario() {
    static const FrameInput quiet;
    return Engine.frame ? *Engine.frame : quiet;
}

void HOSTCALL AxisAccumulate(uint32_t input, float* axis, float delta) {
    ++Engine.calls.axisAccumulate;
    *axis += delta;
}

void HOSTCALL UpdateInput(uint32_t camera, float dt) {
    ++Engine.calls.updateInput;
    const uint32_t input = Field<uint32_t>(camera, CamInput);
    const float sx = input ? Clamp(Field<float>(input, InputTurn), -1.0f, 1.0f) : 0.0f;
    const float sy = input ? Clamp(Field<float>(input, InputLookUp), -1.0f, 1.0f) : 0.0f;
    Field<float>(camera, CamStickX) = sx;
    Field<float>(camera, CamStickY) = sy;
    uint32_t flags = Field<uint32_t>(camera, CamChaseFlags) & ~0x80Eu;
    float& since = Field<float>(camera, CamSinceInput);
    float& sinceX = Field<float>(camera, CamSinceInputX);
    float& sinceY = Field<float>(camera, CamSinceInputY);
    since += dt;
    sinceX += dt;
    sinceY += dt;
    if (sx != 0.0f) { sinceX = 0.0f; flags |= 0x2; }
    if (sy != 0.0f) { sinceY = 0.0f; flags |= 0x4; }
    if (sx != 0.0f || sy != 0.0f) { since = 0.0f; flags |= 0x808; }
    Field<uint32_t>(camera, CamChaseFlags) = flags;
}

// Emulated stick: the yaw velocity ramps towards the stick's rate; at rest the yaw comes back unchanged.
float HOSTCALL GetTweakYaw(uint32_t camera, float dt, float stickX, float yawIn) {
    ++Engine.calls.getTweakYaw;
    float& velocity = Field<float>(camera, CamYawVelocity);
    const bool held = std::fabs(stickX) >= StickDeadZone;
    const float target = held ? stickX * StickYawRate : 0.0f;
    const float step = (held ? StickYawAccel : StickYawBrake) * dt;
    if (velocity < target) velocity = velocity + step > target ? target : velocity + step;
    else if (velocity > target) velocity = velocity - step < target ? target : velocity - step;
    if (!held && std::fabs(velocity) < 1.0f) velocity = 0.0f;
    Probe.tweakYawStock = velocity == 0.0f ? yawIn : yawIn + velocity * dt;
    return Probe.tweakYawStock;
}

float HOSTCALL DisguiseDutching(uint32_t camera, float dt) {
    ++Engine.calls.disguiseDutching;
    return Scenario().disguiseDutching ? DutchingRate * dt : 0.0f;
}

float HOSTCALL CombatRotation(uint32_t camera, float dt) {
    ++Engine.calls.combatRotation;
    return Scenario().combatFraming ? CombatRate * dt : 0.0f;
}

float HOSTCALL InitialRotation(uint32_t camera, float dt) {
    ++Engine.calls.initialRotation;
    return Scenario().initialRotation ? InitialRate * dt : 0.0f;
}

int32_t HOSTCALL KismetSetYaw(uint32_t camera, int32_t yaw, float dt) {
    ++Engine.calls.kismetSetYaw;
    return Scenario().kismetYaw ? Scenario().kismetYawValue : yaw;
}

// Fourteen stack arguments: the result, the camera and target locations, the probe extent, dt,
// the trace flags, a complex-trace switch and the obstruction distance.
RotationSpeed* HOSTCALL ObstructionSpeed(uint32_t camera, RotationSpeed* out, float cx, float cy, float cz,
                                         float tx, float ty, float tz, float ex, float ey, float ez, float dt,
                                         uint32_t traceFlags, uint32_t complexTrace, float distance) {
    ++Engine.calls.obstructionSpeed;
    if (!out || Scenario().obstructionNull) return nullptr;
    const bool blocked = Scenario().obstruction;
    out->yawRate = blocked ? ObstructionYawRate : 0;
    out->pitchRate = blocked ? ObstructionPitchRate : 0;
    out->roll = 0;
    out->flags = blocked ? 1u : 0u;
    return out;
}

float HOSTCALL GetNewCurvePosition(uint32_t camera, float stickY, float position, float dt) {
    ++Engine.calls.getNewCurvePosition;
    StockCurveStepEntered(camera, position);
    const uint32_t settings = Field<uint32_t>(camera, CamSettings);
    const float speed = settings ? std::fabs(Field<float>(settings, SetCurveSpeed)) : DefaultCurveSpeed;
    float p = position - stickY * speed * dt;
    if (settings && (Field<uint32_t>(settings, SetFlags) & TiltBits))
        p += (TiltTarget - p) * Clamp(1.5f * dt, 0.0f, 1.0f);
    if (Field<uint32_t>(camera, CamChaseFlags) & ChaseScriptedBits)
        p += (ScriptedTarget - p) * Clamp(2.0f * dt, 0.0f, 1.0f);
    // A scripted view that the engine's own function starts: its bits appear during the call.
    Field<uint32_t>(camera, CamChaseFlags) |= Scenario().curveSetsChaseBits;
    p = Clamp(p, 0.0f, 1.0f);
    StockCurveStepLeft(p);
    return p;
}

// Entered after the function's signature bytes ran, with ECX still the camera.
Vec3* HOSTCALL CurveCameraOffset(uint32_t camera, Vec3* out, float t) {
    ++Engine.calls.curveCameraOffset;
    const uint32_t settings = Field<uint32_t>(camera, CamSettings);
    if (LeavesResultUnwritten(settings, t)) return out;
    *out = CurveCameraPlacement(settings, t);
    return out;
}

// Entered after the function's signature bytes ran: they leave m_settings in ECX.
Vec3* HOSTCALL CurvePoiFromSettings(uint32_t settings, Vec3* out, float t) {
    ++Engine.calls.curvePoiOffset;
    if (LeavesResultUnwritten(settings, t)) return out;
    *out = CurvePoiPlacement(settings, t);
    return out;
}

void HOSTCALL FillerFunction(uint32_t object) {}

struct StockEntry {
    uint32_t address;
    uint32_t implementation;
    const char* prologue;   // signature bytes the function starts with ("" for none)
};

void WriteStock(const StockEntry& entry) {
    uint32_t at = entry.address;
    if (entry.prologue[0]) at = EmitHex(at, entry.prologue);
    EmitJump(at, entry.implementation);
    EmitJump(entry.address + MirrorDistance, entry.address);
    MarkExtraCode(entry.address + MirrorDistance, 5);
}

void WriteTable(uint32_t table, uint32_t fillerBase) {
    for (uint32_t i = 0; i < VtableSlotsFilled; ++i) At<uint32_t>(table + i * 4) = fillerBase + i * 0x10;
}

}  // namespace

Vec3 CurvePoiPlacement(uint32_t settings, float t) {
    const float height = settings ? Field<float>(settings, SetPoiHeight) : 60.0f;
    return Vec3{20.0f, 0.0f, height - 20.0f * t};
}

Vec3 CurveCameraPlacement(uint32_t settings, float t) {
    if (!settings) return Vec3{-300.0f, 35.0f, 0.0f};
    const float minX = Field<float>(settings, SetCurveMinX);
    const float maxX = Field<float>(settings, SetCurveMaxX);
    const float lowZ = Field<float>(settings, SetCurveLowZ);
    const float highZ = Field<float>(settings, SetCurveHighZ);
    Vec3 c{-(maxX - (maxX - minX) * t), 35.0f, 0.0f};
    switch (static_cast<CurveShape>(Field<int32_t>(settings, SetShape))) {
    case CurveShape::TurningPoint:
        c.z = lowZ + (highZ - lowZ) * static_cast<float>(std::sin(3.14159265358979 * t));
        break;
    case CurveShape::Flat: {
        // Keep the camera on a line of constant elevation below the point of interest.
        const Vec3 p = CurvePoiPlacement(settings, t);
        const float h = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y));
        c.z = p.z + 0.3f * h;
        break;
    }
    case CurveShape::Falling:
        c.z = lowZ + (highZ - lowZ) * t;
        break;
    case CurveShape::NanBand:
    case CurveShape::InfiniteBand:
    case CurveShape::UnwrittenBand:
        c.z = highZ + (lowZ - highZ) * t;
        if (InBrokenBand(t) && Field<int32_t>(settings, SetShape) != static_cast<int32_t>(CurveShape::UnwrittenBand))
            c.z = Field<int32_t>(settings, SetShape) == static_cast<int32_t>(CurveShape::NanBand)
                      ? std::numeric_limits<float>::quiet_NaN()
                      : -std::numeric_limits<float>::infinity();
        break;
    case CurveShape::Noise: {
        uint32_t bits = 0;
        std::memcpy(&bits, &t, sizeof bits);
        bits = (bits ^ (bits >> 13)) * 2654435761u;
        bits = (bits ^ (bits >> 16)) * 2246822519u;
        c.z = static_cast<float>(static_cast<int32_t>(bits % 801u) - 400);
        break;
    }
    default:
        // The camera sinks as the position rises, so the view pitch rises with the position.
        c.z = highZ + (lowZ - highZ) * t;
        break;
    }
    return c;
}

void WriteHostFunctions() {
    const StockEntry stock[] = {
        {AxisAccumulateAddress, FunctionAddress(&AxisAccumulate), ""},
        {UpdateInputAddress, FunctionAddress(&UpdateInput), ""},
        {GetTweakYawAddress, FunctionAddress(&GetTweakYaw), ""},
        {CurveCameraOffsetAddress, FunctionAddress(&CurveCameraOffset),
         "8B 91 98 00 00 00 8B 44 24 04 F3 0F 10 8A 08 03 00 00 F3 0F 10 82 0C 03 00 00"},
        {CurvePoiOffsetAddress, FunctionAddress(&CurvePoiFromSettings),
         "8B 44 24 04 0F 57 C0 8B 89 98 00 00 00 F3 0F 10 89 DC 00 00 00"},
        {CombatRotationAddress, FunctionAddress(&CombatRotation), ""},
        {InitialRotationAddress, FunctionAddress(&InitialRotation), ""},
        {KismetSetYawAddress, FunctionAddress(&KismetSetYaw), ""},
        {ObstructionSpeedAddress, FunctionAddress(&ObstructionSpeed), ""},
        {DisguiseDutchingAddress, FunctionAddress(&DisguiseDutching), ""},
        {GetNewCurvePositionAddress, FunctionAddress(&GetNewCurvePosition), ""},
    };
    for (const StockEntry& entry : stock) WriteStock(entry);

    // Every other table entry leads to a harmless function: thiscall, no stack arguments.
    for (uint32_t i = 0; i < VtableSlotsFilled * 2; ++i)
        EmitJump(FillerFunctionsBase + i * 0x10, FunctionAddress(&FillerFunction));
    WriteTable(PlayerInputVtable, FillerFunctionsBase);
    WriteTable(ChaseCameraVtable, FillerFunctionsBase + VtableSlotsFilled * 0x10);

    At<uint32_t>(PlayerInputVtable + SlotAxisAccumulate) = AxisAccumulateAddress;
    const struct { uint32_t slot, function; } chase[] = {
        {SlotUpdateInput, UpdateInputAddress},
        {SlotGetTweakYaw, GetTweakYawAddress},
        {SlotDisguiseDutching, DisguiseDutchingAddress},
        {SlotCombatRotation, CombatRotationAddress},
        {SlotInitialRotation, InitialRotationAddress},
        {SlotKismetSetYaw, KismetSetYawAddress},
        {SlotGetNewCurvePosition, GetNewCurvePositionAddress},
        {SlotCurveCameraOffset, CurveCameraOffsetAddress},
        {SlotCurvePoiOffset, CurvePoiOffsetAddress},
        {SlotObstructionSpeed, ObstructionSpeedAddress},
    };
    for (const auto& entry : chase) At<uint32_t>(ChaseCameraVtable + entry.slot) = entry.function;
}

}  // namespace standin
