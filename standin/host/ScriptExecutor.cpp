// UObject::ProcessInternal and the two engine paths that call it. The call instructions at 0x57A908
// and 0x576AA8 are really executed: a small entry stub sets up the registers that the signature bytes
// before each call expect (the frame at [ebp-0x58] / [ebp-0x64], the object in EBX / ECX, the result
// in ECX / EDX) and falls into them; the callee's prologue bytes run too and are undone before the
// jump into the stand-in's body.
#include <cmath>

#include "CallChecks.h"
#include "EngineInternal.h"
#include "HostLayout.h"

namespace standin {

namespace {

constexpr float AimStickPitchRate = 60.0f;   // degrees per second at full stick, before the pitch scale

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

int AimerOfUpdate(uint32_t node) {
    for (int i = 0; i < 2; ++i)
        if (node && node == Engine.objects.updateFunction[i]) return i;
    return -1;
}

// The aimer's script "Update": first turn the aim by the yaw input the previous frame left
// (trunc(input x M)), then read the new stick input, then move the pitch value.
void AimerUpdate(uint32_t aimer, float dt) {
    ++Engine.calls.aimerUpdates;
    const float rate = Field<float>(aimer, AimYawRate);
    const float m = rate * dt * AimYawUnitsPerRateSecond;
    const float input = Field<float>(aimer, AimYawInput);
    Field<int32_t>(aimer, AimYaw) += static_cast<int32_t>(std::trunc(input * m));

    const uint32_t playerInput = Engine.objects.playerInput;
    const float sx = playerInput ? Clamp(Field<float>(playerInput, InputTurn), -1.0f, 1.0f) : 0.0f;
    const float sy = playerInput ? Clamp(Field<float>(playerInput, InputLookUp), -1.0f, 1.0f) : 0.0f;
    Field<float>(aimer, AimYawInput) = sx;

    const uint32_t params = Field<uint32_t>(aimer, AimParams);
    const uint32_t inner = params ? Field<uint32_t>(params, ParamsInner) : 0;
    const float scale = inner ? Field<float>(inner, InnerPitchScale) : 0.0f;
    const uint32_t limits = Field<uint32_t>(aimer, AimLimits);
    if (sy == 0.0f || std::fabs(scale) <= 1.0f || !limits) return;
    // aLookUp is negative for mouse counts towards the user (+Y): the pitch value rises with them.
    const float v = Field<float>(aimer, AimPitchValue) - sy * AimStickPitchRate * dt / scale;
    Field<float>(aimer, AimPitchValue) =
        Clamp(v, Field<float>(limits, LimitsPitchMin), Field<float>(limits, LimitsPitchMax));
}

void HOSTCALL ProcessInternal(uint32_t object, uint32_t frame, void* result) {
    ++Engine.calls.processInternal;
    const uint32_t node = Field<uint32_t>(frame, FrameNode);
    const int aimer = AimerOfUpdate(node);
    const uint32_t locals = Field<uint32_t>(frame, FrameLocals);
    if (aimer >= 0 && locals && object == Engine.objects.aimer[aimer]) AimerUpdate(object, At<float>(locals));
    else if (locals && IsScenarioAimerUpdate(node, object)) AimerUpdate(object, At<float>(locals));
    NoteScriptEnd(object);
}

// cdecl (object, frame block, result): entry stubs that end right where the signature rows begin.
// The CallFunction stub also puts the result in EAX, so that a row whose "push ecx" was turned into
// "push eax" still passes the right value.
const char CallFunctionEntry[] = "55 53 8B 5C 24 0C 8B 6C 24 10 83 C5 58 8B 4C 24 14 8B C1";
const char CallFunctionRow[] = "51 8D 55 A8 52 8B CB E8 F3 5A FF FF";
const char ProcessEventEntry[] = "55 8B 4C 24 08 8B 6C 24 0C 83 C5 64 8B 54 24 10";
const char ProcessEventRow[] = "52 8D 45 9C 50 C7 45 FC 01 00 00 00 E8 53 99 FF FF";
const char ProcessInternalPrologue[] =
    "83 EC 58 A1 00 BA 34 02 33 C4 89 44 24 54 53 8B 5C 24 64 55 56 8B 74 24 68 8B 46 10 8B A8 8C 00 00 00";
const char ProcessInternalUndo[] = "5E 5D 5B 83 C4 58";

uint32_t HexLength(const char* text) {
    uint8_t bytes[128];
    return static_cast<uint32_t>(ParseHexBytes(text, bytes, sizeof bytes));
}

// Each entry stub ends with a call that saves the registers the call site must get back (CallChecks).
constexpr uint32_t SiteSaveCallLength = 5;
uint32_t CallFunctionEntryAddress() { return CallFunctionSiteRow - HexLength(CallFunctionEntry) - SiteSaveCallLength; }
uint32_t ProcessEventEntryAddress() { return ProcessEventSiteRow - HexLength(ProcessEventEntry) - SiteSaveCallLength; }

using SiteRunner = void(__cdecl*)(uint32_t object, uint32_t frame, void* result);

}  // namespace

void WriteScriptExecutor() {
    At<uint32_t>(SecurityCookieAddress) = 0xBB40E64E;
    At<uint32_t>(SecurityCookieAddress + 4) = 0x44BF19B1;
    uint32_t at = EmitHex(ProcessInternalAddress, ProcessInternalPrologue);
    at = EmitHex(at, ProcessInternalUndo);
    EmitJump(at, FunctionAddress(&ProcessInternal));

    // The exit stubs jump to code that records and repairs what the called function left, then pops
    // what the entry stub pushed and returns.
    at = EmitHex(CallFunctionEntryAddress(), CallFunctionEntry);
    at = EmitCall(at, SiteSaveAddress());
    at = EmitHex(at, CallFunctionRow);
    EmitJump(at, SiteExitAddress(true));

    at = EmitHex(ProcessEventEntryAddress(), ProcessEventEntry);
    at = EmitCall(at, SiteSaveAddress());
    at = EmitHex(at, ProcessEventRow);
    EmitJump(at, SiteExitAddress(false));
}

void RunScriptFunction(ScriptPath path, uint32_t object, uint32_t function, float dt, uint32_t previousNode,
                       bool nullLocals) {
    alignas(16) uint8_t frameBlock[FrameBlockSize] = {};
    alignas(16) uint8_t previousBlock[FrameBlockSize] = {};
    alignas(16) uint8_t locals[64] = {};
    alignas(16) uint8_t result[16] = {};
    static const uint8_t code[4] = {0x0B, 0x53, 0x00, 0x00};   // a script body's first bytes
    const uint32_t frame = AddressOf(frameBlock);
    *reinterpret_cast<float*>(locals) = dt;
    Field<uint32_t>(frame, FrameNode) = function;
    Field<uint32_t>(frame, FrameObject) = object;
    Field<uint32_t>(frame, FrameCode) = AddressOf(code);
    Field<uint32_t>(frame, FrameLocals) = nullLocals ? 0 : AddressOf(locals);
    if (previousNode) {
        const uint32_t previous = AddressOf(previousBlock);
        Field<uint32_t>(previous, FrameNode) = previousNode;
        Field<uint32_t>(previous, FrameObject) = object;
        Field<uint32_t>(frame, FramePrevious) = previous;
    }
    const uint32_t entry = path == ScriptPath::CallFunction ? CallFunctionEntryAddress() : ProcessEventEntryAddress();
    reinterpret_cast<SiteRunner>(static_cast<uintptr_t>(entry))(object, frame, result);
    CheckSiteRun(path == ScriptPath::CallFunction);
}

}  // namespace standin
