// Addresses and object offsets of the reference game build that the stand-in reproduces, plus the
// places the stand-in itself chose for what the build keeps elsewhere. Kept apart from the plug-in's
// own tables on purpose: a wrong value on either side shows up as a mismatch between the two.
#pragma once
#include <cstdint>

namespace standin {

// --- Image
constexpr uint32_t ImageBase = 0x400000;
constexpr uint32_t ReferenceSizeOfImage = 0x2346000;
constexpr uint32_t ReferenceTimeDateStamp = 0x52B0847E;
constexpr uint16_t ReferenceMachine = 0x14C;
constexpr uint32_t HostRangeStart = 0x570000;               // first byte the host layout may use
constexpr uint32_t HostRangeEnd = ImageBase + ReferenceSizeOfImage;
constexpr uint32_t FreeWindowStart = 0x5D0000;              // nothing of the host lies here: an executable
constexpr uint32_t FreeWindowEnd = 0xB40000;                // too big for below 0x570000 may live here

// --- Sections of the reference build: every host page gets its section's protection once the image is
// built (the executable's own sections below 0x570000 and in the free window keep theirs)
constexpr uint32_t CodeSectionStart = 0x401000;             // .text: execute-read
constexpr uint32_t ReadOnlySectionStart = 0x1A73000;        // .rdata: import table, virtual tables; read-only
constexpr uint32_t DataSectionStart = 0x2340000;            // .data: read-write up to the image end

// --- Stock functions (each a jmp to the stand-in's implementation, after any signature bytes)
constexpr uint32_t AxisAccumulateAddress = 0xB4EC00;        // player input, slot +0x148
constexpr uint32_t UpdateInputAddress = 0xEE4FB0;           // chase camera, slot +0x130
constexpr uint32_t GetTweakYawAddress = 0xEE5140;           // slot +0x13C
constexpr uint32_t CurveCameraOffsetAddress = 0xEE51A0;     // slot +0x15C (signature row 30 at its start)
constexpr uint32_t CurvePoiOffsetAddress = 0xEE5220;        // slot +0x160 (signature row 31 at its start)
constexpr uint32_t CombatRotationAddress = 0xEE5AF0;        // slot +0x144
constexpr uint32_t InitialRotationAddress = 0xEE5E40;       // slot +0x150
constexpr uint32_t KismetSetYawAddress = 0xEE6060;          // slot +0x154
constexpr uint32_t ObstructionSpeedAddress = 0xEE69D0;      // slot +0x19C
constexpr uint32_t DisguiseDutchingAddress = 0xEE7560;      // slot +0x140
constexpr uint32_t GetNewCurvePositionAddress = 0xEE7620;   // slot +0x158
// A changed top byte of a table entry (0x00 -> 0x01) is how the stand-in corrupts a slot row; each
// function also answers at its address + MirrorDistance so that the corrupted table still works.
constexpr uint32_t MirrorDistance = 0x01000000;

// --- Virtual tables
constexpr uint32_t ChaseCameraVtable = 0x1E53EC0;
constexpr uint32_t PlayerInputVtable = 0x1E50618;
constexpr uint32_t VtableSlotsFilled = 0x70;                // entries written per table (0x1C0 bytes)
constexpr uint32_t SlotAxisAccumulate = 0x148;              // player input
constexpr uint32_t SlotUpdateInput = 0x130;                 // chase camera from here on
constexpr uint32_t SlotGetTweakYaw = 0x13C;
constexpr uint32_t SlotDisguiseDutching = 0x140;
constexpr uint32_t SlotCombatRotation = 0x144;
constexpr uint32_t SlotInitialRotation = 0x150;
constexpr uint32_t SlotKismetSetYaw = 0x154;
constexpr uint32_t SlotGetNewCurvePosition = 0x158;
constexpr uint32_t SlotCurveCameraOffset = 0x15C;
constexpr uint32_t SlotCurvePoiOffset = 0x160;
constexpr uint32_t SlotObstructionSpeed = 0x19C;
constexpr uint32_t FillerFunctionsBase = 0x1000000;         // other table entries point at ret stubs here

// --- Script executor
constexpr uint32_t ProcessInternalAddress = 0x570400;       // signature row 32: 34 prologue bytes
constexpr uint32_t ProcessInternalPrologueSize = 34;
constexpr uint32_t SecurityCookieAddress = 0x234BA00;       // read by that prologue
constexpr uint32_t CallFunctionSiteRow = 0x57A901;          // signature row 33, call at +7
constexpr uint32_t CallFunctionCallSite = 0x57A908;
constexpr uint32_t ProcessEventSiteRow = 0x576A9C;          // signature row 34, call at +12
constexpr uint32_t ProcessEventCallSite = 0x576AA8;
constexpr uint32_t CallFunctionFrameBias = 0x58;            // lea edx,[ebp-0x58]: the FFrame
constexpr uint32_t ProcessEventFrameBias = 0x64;            // lea eax,[ebp-0x64]: the FFrame; [ebp-4] scratch

// --- Engine globals
constexpr uint32_t GNamesDataAddress = 0x242B954;
constexpr uint32_t GNamesCountAddress = 0x242B958;
constexpr uint32_t GObjObjectsDataAddress = 0x242B984;
constexpr uint32_t GObjObjectsCountAddress = 0x242B988;
constexpr uint32_t MouseXNameAddress = 0x243B2C8;           // FName: index, number at +4
constexpr uint32_t MouseYNameAddress = 0x243B2D0;
constexpr uint32_t DirectInputMouseAddress = 0x246C468;

// --- FNameEntry
constexpr uint32_t NameEntryIndex = 0x00;                   // index << 1 (stand-in's filler)
constexpr uint32_t NameEntryFlags = 0x08;                   // bit 0: 16-bit text
constexpr uint32_t NameEntryText = 0x10;

// --- UObject (Outer and FName are the reference build's; the rest is the stand-in's choice)
constexpr uint32_t ObjVtable = 0x00;
constexpr uint32_t ObjInternalIndex = 0x04;
constexpr uint32_t ObjFlags = 0x08;                         // 64-bit
constexpr uint32_t ObjHashNext = 0x10;
constexpr uint32_t ObjHashOuterNext = 0x14;
constexpr uint32_t ObjStateFrame = 0x18;
constexpr uint32_t ObjLinker = 0x1C;
constexpr uint32_t ObjLinkerIndex = 0x20;
constexpr uint32_t ObjOuter = 0x24;
constexpr uint32_t ObjNameIndex = 0x28;
constexpr uint32_t ObjNameNumber = 0x2C;
constexpr uint32_t ObjNetIndex = 0x30;
constexpr uint32_t ObjClass = 0x34;
constexpr uint32_t ObjArchetype = 0x38;
constexpr uint32_t ObjHeaderSize = 0x3C;
constexpr uint32_t FieldNext = 0x3C;                        // UField chain
constexpr uint32_t FunctionFlagsOffset = 0x8C;              // read by ProcessInternal's prologue
constexpr uint32_t FunctionObjectSize = 0x100;

// --- FFrame
constexpr uint32_t FrameNode = 0x10;
constexpr uint32_t FrameObject = 0x14;
constexpr uint32_t FrameCode = 0x18;
constexpr uint32_t FrameLocals = 0x1C;
constexpr uint32_t FramePrevious = 0x20;
constexpr uint32_t FrameBlockSize = 0x80;                   // room for the ProcessEvent path's [ebp-4]

// --- Player controller / player input
constexpr uint32_t ControllerSlider = 0x6EC;                // float: the game's mouse slider
constexpr uint32_t ControllerObjectSize = 0x800;
constexpr uint32_t InputBools = 0xEC;                       // 0x1 gamepad, 0x2 invert Y, 0x4 invert X
constexpr uint32_t InputLastAxisKeyName = 0xF0;             // FName
constexpr uint32_t InputTurn = 0x11C;                       // aTurn
constexpr uint32_t InputLookUp = 0x128;                     // aLookUp
constexpr uint32_t InputRightStickX = 0x188;
constexpr uint32_t InputRightStickY = 0x18C;
constexpr uint32_t InputAimFactors = 0x1B4;                 // two floats: aim factor X, Y
constexpr uint32_t InputObjectSize = 0x400;

// --- Chase camera
constexpr uint32_t CamStickX = 0x8C;                        // stand-in's choice
constexpr uint32_t CamStickY = 0x90;
constexpr uint32_t CamInput = 0x94;                         // stand-in's choice: the player input it reads
constexpr uint32_t CamSettings = 0x98;                      // m_settings
constexpr uint32_t CamTweakPitch = 0xF0;
constexpr uint32_t CamYaw = 0xF4;
constexpr uint32_t CamCurvePosition = 0x104;                // stand-in's choice
constexpr uint32_t CamYawVelocity = 0x108;                  // stand-in's choice: stick emulation state
constexpr uint32_t CamInitialRotationLeft = 0x10C;          // stand-in's choice: frames of initial rotation
constexpr uint32_t CamChaseFlags = 0x120;
constexpr uint32_t CamSinceInput = 0x124;
constexpr uint32_t CamSinceInputX = 0x128;
constexpr uint32_t CamSinceInputY = 0x12C;
constexpr uint32_t CamObjectSize = 0x200;
constexpr uint32_t ChaseFollowBehindOff = 0x1000000;        // bit 24: follow-behind held off
constexpr uint32_t ChaseScriptedBits = 0x18000;
constexpr uint32_t ChaseScriptedView = 0x8000;

// --- m_settings of a chase camera
constexpr uint32_t SetLinearDivisor = 0xA0;
constexpr uint32_t SetFlags = 0xA4;                         // bits 0xC0: tilt while moving
constexpr uint32_t SetPoiHeight = 0xDC;                     // "parameter A" of GetCurvePOIOffset
constexpr uint32_t SetCurveMinX = 0x308;
constexpr uint32_t SetCurveMaxX = 0x30C;
constexpr uint32_t SetCurveLowZ = 0x310;                    // stand-in's choice
constexpr uint32_t SetCurveHighZ = 0x314;                   // stand-in's choice
constexpr uint32_t SetShape = 0x318;                        // stand-in's choice: CurveShape
constexpr uint32_t SetCurveSpeed = 0x31C;                   // curveSpeedInternal
constexpr uint32_t SettingsObjectSize = 0x400;
constexpr uint32_t TiltBits = 0xC0;

// --- Aimer
constexpr uint32_t AimOwner = 0x74;                         // must not be null
constexpr uint32_t AimLimits = 0x88;                        // limits: pitch min +0x80, max +0x84
constexpr uint32_t AimParams = 0x90;                        // +0x98 -> object whose +0x94 is the pitch scale
constexpr uint32_t AimView = 0x94;                          // view: fov +0x58, remote views +0xA0 / +0xC8
constexpr uint32_t AimYawInput = 0xDC;
constexpr uint32_t AimPitchValue = 0xE4;
constexpr uint32_t AimYawRate = 0xEC;
constexpr uint32_t AimYaw = 0xF0;                           // stand-in's choice: the turned aim yaw
constexpr uint32_t AimZoomed = 0x104;                       // byte, bit 0
constexpr uint32_t AimerObjectSize = 0x200;
constexpr uint32_t LimitsPitchMin = 0x80;
constexpr uint32_t LimitsPitchMax = 0x84;
constexpr uint32_t ParamsInner = 0x98;
constexpr uint32_t InnerPitchScale = 0x94;
constexpr uint32_t ViewFov = 0x58;
constexpr uint32_t ViewRemoteA = 0xA0;
constexpr uint32_t ViewRemoteB = 0xC8;
constexpr float AimYawUnitsPerRateSecond = 182.041666f;     // M = rate x dt x this

}  // namespace standin
