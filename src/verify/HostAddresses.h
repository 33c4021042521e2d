// Every place where the plug-in touches the host game: absolute addresses of the reference build,
// field offsets inside host objects, and the calling conventions of the host functions it calls.
// Addresses are only valid after the build verification has passed; nothing here reads memory.
#pragma once
#include <cstdint>

using HostAddress = std::uint32_t;  // an absolute address in the host's 32-bit address space
using HostOffset = std::uint32_t;   // a byte offset from the start of a host object

// The one executable build whose layout everything below describes.
namespace ReferenceBuild {
constexpr HostAddress ImageBase = 0x400000;
constexpr std::uint16_t Machine = 0x14C;  // i386
constexpr std::uint32_t TimeDateStamp = 0x52B0847E;
constexpr std::uint32_t SizeOfImage = 0x2346000;
}  // namespace ReferenceBuild

// ---------------------------------------------------------------------------------------------
// Virtual tables and the slots the fix exchanges.

namespace ChaseCameraVtable {
constexpr HostAddress Base = 0x1E53EC0;
constexpr HostOffset UpdateInput = 0x130;
constexpr HostOffset GetTweakYaw = 0x13C;
constexpr HostOffset DisguiseDutching = 0x140;
constexpr HostOffset CombatRotation = 0x144;
constexpr HostOffset InitialRotation = 0x150;
constexpr HostOffset KismetSetYaw = 0x154;
constexpr HostOffset GetNewCurvePosition = 0x158;
constexpr HostOffset GetCurveCameraOffset = 0x15C;  // verified, never exchanged
constexpr HostOffset GetCurvePOIOffset = 0x160;     // verified, never exchanged
constexpr HostOffset ObstructionRotationSpeed = 0x19C;
}  // namespace ChaseCameraVtable

// Shared by the host's two player-input classes QRInput and ZBInput.
namespace PlayerInputVtable {
constexpr HostAddress Base = 0x1E50618;
constexpr HostOffset AxisAccumulate = 0x148;
}  // namespace PlayerInputVtable

// What the exchanged slots hold in the reference build; a slot is only touched while it still holds these.
namespace StockFunctionAddress {
constexpr HostAddress AxisAccumulate = 0xB4EC00;
constexpr HostAddress UpdateInput = 0xEE4FB0;
constexpr HostAddress GetTweakYaw = 0xEE5140;
constexpr HostAddress GetNewCurvePosition = 0xEE7620;
constexpr HostAddress DisguiseDutching = 0xEE7560;
constexpr HostAddress CombatRotation = 0xEE5AF0;
constexpr HostAddress InitialRotation = 0xEE5E40;
constexpr HostAddress KismetSetYaw = 0xEE6060;
constexpr HostAddress ObstructionRotationSpeed = 0xEE69D0;
}  // namespace StockFunctionAddress

// ---------------------------------------------------------------------------------------------
// Functions called at fixed addresses, and the two calls of the script executor that are retargeted.

namespace HostFunctionAddress {
constexpr HostAddress ProcessInternal = 0x570400;       // UObject::ProcessInternal
constexpr HostAddress GetCurveCameraOffset = 0xEE51A0;  // called directly, not through the vtable
constexpr HostAddress GetCurvePOIOffset = 0xEE5220;     // called directly, not through the vtable
}  // namespace HostFunctionAddress

namespace ProcessInternalCallSite {
constexpr HostAddress CallFunction = 0x57A908;  // UObject::CallFunction running a script function
constexpr HostAddress ProcessEvent = 0x576AA8;  // UObject::ProcessEvent running an event
constexpr std::uint8_t CallOpcode = 0xE8;       // call rel32
constexpr std::uint8_t JumpOpcode = 0xE9;       // jmp rel32: how another mod may have taken the call over
constexpr std::uint32_t CallLength = 5;         // opcode + 32-bit displacement
}  // namespace ProcessInternalCallSite

// ---------------------------------------------------------------------------------------------
// Engine globals.

namespace EngineGlobal {
constexpr HostAddress GNamesData = 0x242B954;       // FNameEntry*[]; elements may be null
constexpr HostAddress GNamesCount = 0x242B958;      // int32
constexpr HostAddress GObjObjectsData = 0x242B984;  // UObject*[]; elements may be null
constexpr HostAddress GObjObjectsCount = 0x242B988; // int32
constexpr HostAddress MouseXNameIndex = 0x243B2C8;  // FName of the MouseX key
constexpr HostAddress MouseXNameNumber = 0x243B2CC;
constexpr HostAddress MouseYNameIndex = 0x243B2D0;  // FName of the MouseY key
constexpr HostAddress MouseYNameNumber = 0x243B2D4;
constexpr HostAddress DirectInputMouse = 0x246C468; // device pointer; 0 until the engine client exists
}  // namespace EngineGlobal

// ---------------------------------------------------------------------------------------------
// Engine structures.

namespace UObjectField {
constexpr HostOffset Outer = 0x24;
constexpr HostOffset NameIndex = 0x28;   // int32 index into GNames
constexpr HostOffset NameNumber = 0x2C;  // int32; 0 for a plain name
}  // namespace UObjectField

namespace FNameEntryField {
constexpr HostOffset Flags = 0x08;
constexpr std::uint32_t WideFlag = 0x1;  // text in 16-bit characters, else 8-bit
constexpr HostOffset Text = 0x10;        // zero-terminated
}  // namespace FNameEntryField

namespace FFrameField {
constexpr HostOffset Node = 0x10;           // the function object being run
constexpr HostOffset Object = 0x14;
constexpr HostOffset Code = 0x18;
constexpr HostOffset Locals = 0x1C;         // parameters and locals; "Update" keeps its frame time first
constexpr HostOffset PreviousFrame = 0x20;  // calling script frame, or null
}  // namespace FFrameField

// ---------------------------------------------------------------------------------------------
// Host objects the hooks read and write.

// UPlayerInput as derived by QRInput and ZBInput.
namespace PlayerInputField {
constexpr HostOffset Outer = 0x24;
constexpr HostOffset OuterMouseSlider = 0x6EC;  // float inside the Outer object: the game's sensitivity slider
constexpr HostOffset InputBools = 0xEC;
constexpr std::uint32_t GamepadBit = 0x1;
constexpr std::uint32_t InvertYBit = 0x2;
constexpr std::uint32_t InvertXBit = 0x4;
constexpr HostOffset LastAxisKeyNameIndex = 0xF0;
constexpr HostOffset LastAxisKeyNameNumber = 0xF4;
constexpr HostOffset ATurn = 0x11C;             // float
constexpr HostOffset ALookUp = 0x128;           // float
constexpr HostOffset RightStickRawX = 0x188;    // float
constexpr HostOffset RightStickRawY = 0x18C;    // float
constexpr HostOffset AimSensitivityX = 0x1B4;   // float; Y follows 4 bytes later
}  // namespace PlayerInputField

namespace ChaseCameraField {
constexpr HostOffset StickY = 0x90;           // float
constexpr HostOffset Settings = 0x98;         // m_settings object; may be null
constexpr HostOffset TweakPitch = 0xF0;       // int32
constexpr HostOffset Yaw = 0xF4;              // int32, rotation units
constexpr HostOffset ChaseFlags = 0x120;      // 32-bit bit set
constexpr HostOffset SinceInput = 0x124;      // float, either axis
constexpr HostOffset SinceInputX = 0x128;     // float
constexpr HostOffset SinceInputY = 0x12C;     // float
}  // namespace ChaseCameraField

namespace ChaseFlagBit {  // named by what the fix does with them; their meaning is the host's
constexpr std::uint32_t SetWithWallStop = 0x1;
constexpr std::uint32_t SetForMouseX = 0x2;
constexpr std::uint32_t SetForMouseY = 0x4;
constexpr std::uint32_t SetForMouse = 0x8;
constexpr std::uint32_t ClearedWithoutWallStop = 0x800;
constexpr std::uint32_t HiddenWithoutScriptedViews = 0x18000;
constexpr std::uint32_t ForcedWithoutFollowBehind = 0x1000000;  // bit 24
}  // namespace ChaseFlagBit

// The chase camera's m_settings object.
namespace ChaseCameraSettingsField {
constexpr HostOffset LinearDivisor = 0xA0;         // float; used when greater than 1.0
constexpr HostOffset Flags = 0xA4;                 // 32-bit bit set
constexpr std::uint32_t TiltWhileMovingBits = 0xC0;
constexpr HostOffset CurveSpeedInternal = 0x31C;   // float
}  // namespace ChaseCameraSettingsField

// Objects of class ZBHijackAimer and DLC1HijackAimer.
namespace AimerField {
constexpr HostOffset Required = 0x74;            // pointer that must not be null
constexpr HostOffset Limits = 0x88;              // pointer to the pitch limits object
constexpr HostOffset LimitsPitchMin = 0x80;      // float inside the limits object
constexpr HostOffset LimitsPitchMax = 0x84;      // float inside the limits object
constexpr HostOffset PitchScaleOwner = 0x90;     // pointer; its +0x98 points to the scale holder
constexpr HostOffset PitchScaleHolder = 0x98;
constexpr HostOffset PitchScale = 0x94;          // float inside the scale holder, degrees per pitch unit
constexpr HostOffset View = 0x94;                // pointer to the view object
constexpr HostOffset ViewFieldOfView = 0x58;     // float degrees; also inside the two view links
constexpr HostOffset ViewLinkA = 0xA0;           // pointer inside the view object
constexpr HostOffset ViewLinkB = 0xC8;           // pointer inside the view object
constexpr HostOffset YawInput = 0xDC;            // float
constexpr HostOffset PitchValue = 0xE4;          // float
constexpr HostOffset YawRate = 0xEC;             // float
constexpr HostOffset ZoomFlags = 0x104;          // byte; bit 0 zoomed
constexpr std::uint8_t ZoomedBit = 0x1;
}  // namespace AimerField

// ---------------------------------------------------------------------------------------------
// Calling conventions. Host functions are member functions: this in ECX, arguments right to left,
// callee pops, float results in ST0. A structure result goes through a caller pointer passed as the
// first stack argument, which the function also returns.

#define HOST_THISCALL __attribute__((thiscall))

struct HostVector {  // three floats as the host returns them by value; Z is up
    float X;
    float Y;
    float Z;
};

using AxisAccumulateFn = void(HOST_THISCALL*)(void* playerInput, float* axis, float delta);
using UpdateInputFn = void(HOST_THISCALL*)(void* camera, float arg);
using GetTweakYawFn = float(HOST_THISCALL*)(void* camera, float dt, float stickX, float yawIn);
using GetNewCurvePositionFn = float(HOST_THISCALL*)(void* camera, float stickY, float position, float dt);
using YawDeltaFn = float(HOST_THISCALL*)(void* camera, float arg);  // dutching, combat and initial rotation
using KismetSetYawFn = std::int32_t(HOST_THISCALL*)(void* camera, std::int32_t yaw, float arg);
using ObstructionRotationSpeedFn = std::uint32_t*(HOST_THISCALL*)(
    void* camera, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t a4, std::uint32_t a5,
    std::uint32_t a6, std::uint32_t a7, std::uint32_t a8, std::uint32_t a9, std::uint32_t a10, std::uint32_t a11,
    std::uint32_t a12, std::uint32_t a13, std::uint32_t a14);
// The result pointer is spelled out rather than returned by value, so the compiler's own struct-return
// rules cannot drift from the host's.
using CurveOffsetFn = HostVector*(HOST_THISCALL*)(void* camera, HostVector* result, float position);
using ProcessInternalFn = void(HOST_THISCALL*)(void* object, void* frame, void* result);

// A host address as a callable or readable pointer. Only meaningful once the build is verified.
template <typename T>
inline T HostPointer(HostAddress address) {
    return reinterpret_cast<T>(static_cast<std::uintptr_t>(address));
}

// The slot addresses follow from table base plus offset; the verified rows name the same addresses.
static_assert(ChaseCameraVtable::Base + ChaseCameraVtable::UpdateInput == 0x1E53FF0, "updateInput slot");
static_assert(ChaseCameraVtable::Base + ChaseCameraVtable::ObstructionRotationSpeed == 0x1E5405C, "obstruction slot");
static_assert(PlayerInputVtable::Base + PlayerInputVtable::AxisAccumulate == 0x1E50760, "axis accumulate slot");
