// The stand-in host: lays out, inside an executable linked and stamped by orvane_reference_layout(),
// the memory of the reference game build (code signatures, virtual tables, host functions, script
// executor call sites, engine name/object tables, player input, chase cameras, aimers) and plays the
// engine's per-frame input and camera work through those tables, so that anything that patches them
// really takes part in the game.
//
// Every call here is for the game thread or the process start-up; nothing here is thread-safe beyond
// the single 32-bit stores the engine makes. Nothing here throws.
#pragma once
#include <cstdint>

namespace standin {

// ---------------------------------------------------------------------------------------------
// Building the image

// Convention: a view pitch is positive when the view rises, and on the default curve it rises with the
// curve position, so a stick or mouse that moves the position up the curve raises the view.
enum class CurveShape : int {
    Monotonic = 0,     // view pitch rises steadily from position 0.0 (about -7849) to 1.0 (about +4505)
    TurningPoint = 1,  // view pitch falls, then rises again (lowest near 0.56; pitch(1) > pitch(0))
    Flat = 2,          // the view pitch does not change along the curve
    Falling = 3,       // view pitch falls steadily from 0.0 (about +2969) to 1.0 (about -11461)
    // Curves that answer nonsense (the default curve, broken between 0.70 and 0.74 exclusive):
    NanBand = 4,       // the camera offset's Z is NaN there
    InfiniteBand = 5,  // the camera offset's Z is -infinity there (the view pitch jumps to straight up)
    Noise = 6,         // no band: the camera offset's Z is a hash of t, -400..400 (a non-monotonic mess)
    UnwrittenBand = 7, // as Monotonic, but there both curve functions leave the caller's result floats unwritten
};

constexpr int MaxExtraChaseCameras = 14;

struct ImageOptions {
    CurveShape curve = CurveShape::Monotonic;   // shape of the chase cameras' curve of placements
    int paddingNames = 2600;                    // generated GNames entries (at least 1100; 2100+ for UnreadableNamesPage)
    int paddingObjects = 1500;                  // generated GObjObjects entries (slots end above 1000 anyway)
    bool farAimNames = false;                   // put "DLC1HijackAimer" and the takedown type beyond GNames index 50000
    bool wideAimNames = false;                  // store the four aiming names as 16-bit FNameEntry texts
    float sensitivitySlider = 1.0f;             // the game's own mouse slider (player controller +0x6EC)
    uint32_t inputBools = 0;                    // player input +0xEC: 0x1 gamepad, 0x2 invert Y, 0x4 invert X
    bool directInputMouse = false;              // write the DirectInput mouse pointer (0x246C468) at build time
    int32_t mouseNameNumber = 0;                // FName number of the MouseX / MouseY constants (0x243B2CC / D4)
    int extraChaseCameras = 0;                  // more chase cameras (0..MaxExtraChaseCameras): FrameInput::camera 2, 3, ...
    // Aiming scenarios (AimScenarios.cpp). Name order: "Update", "ZBHijackAimer", "DLC1HijackAimer",
    // "ZBMovementType_Tobrin_Takedown".
    int32_t aimNameAt[4] = {-1, -1, -1, -1};    // put that name at this GNames index, null entries before it; -1: as usual
    int lateAimName = -1;                       // 0..3: that name stays outside the published count until ReleaseLateAimName
    bool aimScenarios = false;                  // decoy names and classes, a numbered aimer class, takedown chains
};

// Checks that the process is laid out as stamped (base 0x400000, SizeOfImage 0x2346000, the host range
// writable), then writes the whole image. Returns false (and writes nothing) when the layout is wrong.
// Call once, before the game thread starts; a second call returns false.
bool BuildReferenceImage(const ImageOptions& options);
bool ImageBuilt();

// Text of the last failure of BuildReferenceImage or of a breakage call ("" when none).
const char* LastImageError();

// Page protections. Once built, every host page has the protection of its reference section: code
// (.text, 0x401000..0x1A73000) execute-read, read-only data (.rdata, the import table and the virtual
// tables, up to 0x2340000) read-only, data (.data) read-write. The executable's own sections keep theirs.
// A write to a read-only page or a jump into a page without execute faults, as in the game.
bool HostProtectionsOn();
// The protection a host address has in the reference build (PAGE_* value), 0 outside the host range.
uint32_t ReferenceProtection(uint32_t address);
// ".text", ".rdata", ".rdata (mirror code)" or ".data" for an address of the image's host part, else null.
const char* ReferenceSectionName(uint32_t address);
// Writes a word of the image as a hooking plug-in must: the page made writable (keeping execute where
// it had it), the word stored, the protection put back, the instruction cache flushed. For tests and
// scenarios that play "another plug-in" (one page at a time).
void PatchHostWord(uint32_t address, uint32_t value);

// Sets or clears the host's DirectInput mouse device pointer at 0x246C468 (the engine's client
// creates the device some time after start-up).
void SetDirectInputMouse(bool created);

// ---------------------------------------------------------------------------------------------
// Signature rows of the reference build (rows 1..36, in the order the verifier checks them)

constexpr int SignatureRowCount = 36;

struct SignatureRowInfo {
    uint32_t address;          // absolute host address of the row's first byte
    const char* pattern;       // the row's pattern, "??" for bytes that differ between installs
    const char* description;
};
bool GetSignatureRow(int row, SignatureRowInfo* out);   // false for a row outside 1..36

// True when the host bytes of the row match its pattern right now.
bool SignatureRowMatches(int row);

// Changes exactly one non-wildcard byte of the row (a byte chosen so that the stand-in keeps running:
// a changed virtual-table entry still leads to a working function) / puts the reference byte back.
bool CorruptSignatureRow(int row);
bool RestoreSignatureRow(int row);
// Address of the byte CorruptSignatureRow changes for that row (0 for a bad row).
uint32_t CorruptedByteAddress(int row);

// ---------------------------------------------------------------------------------------------
// Header variants, applied to the process's own in-memory PE header

enum class HeaderField : int { SizeOfImage, TimeDateStamp, Machine };
bool SetHeaderField(HeaderField field, uint32_t value);  // Machine takes the low 16 bits
bool RestoreHeader();                                    // back to the stamped reference values

// ---------------------------------------------------------------------------------------------
// Another plug-in got there first

// The virtual-table slot at table + offset gets a forwarder of "another plug-in" that counts its calls
// and jumps on to the function the slot held. tableAddress is 0x1E53EC0 (chase camera) or 0x1E50618
// (player input); offset one of the slots the engine uses. False for an unknown slot.
bool PreHookSlot(uint32_t tableAddress, uint32_t offset);
// Points the call at 0x57A908 or 0x576AA8 at such a forwarder (which jumps on to 0x570400).
bool PreRedirectCallSite(uint32_t site);
// Calls that went through forwarders made by PreHookSlot / PreRedirectCallSite so far.
uint32_t ForeignForwarderCalls();
// Puts back every slot and call site that PreHookSlot / PreRedirectCallSite changed.
void RemoveForeignHooks();

// ---------------------------------------------------------------------------------------------
// Hostile engine tables (for the guarded readers); RestoreEngineTables undoes all of them.

enum class TableDamage : int {
    NullNameEntries,         // every 7th generated GNames entry becomes null
    GarbageNameEntries,      // every 11th generated GNames entry points at unmapped or low memory
    UnreadableNameEntry,     // one generated FNameEntry lies on a PAGE_NOACCESS page
    UnreadableNamesPage,     // one page of the GNames element array (generated names only) is PAGE_NOACCESS
    UnreadableObject,        // one generated object lies on a PAGE_NOACCESS page
    LoopingOuter,            // two generated objects are each other's Outer; one more has a chain of 12
    NamesDataNull,           // GNames data pointer 0
    NamesCountTooSmall,      // GNames count 1000
    NamesCountTooLarge,      // GNames count 2000000
    ObjectsCountTooSmall,    // GObjObjects count 999
    ObjectsCountTooLarge,    // GObjObjects count 4000001
    UnreadableObjectSlots,   // GObjObjects count 4000000 over a slot array that ends long before that
};
bool DamageEngineTables(TableDamage damage);
void RestoreEngineTables();

// ---------------------------------------------------------------------------------------------
// The engine, one frame at a time (game thread)

enum class ScriptPath : int { ProcessEvent = 0, CallFunction = 1 };
// Who calls the aimer's "Update": Direct the takedown class itself, Nested a function of it, Chain4 / Chain5
// a function whose Outer chain reaches the takedown class as its 4th / 5th object, CaseDecoy a function of a
// class whose name differs from the takedown type's only in case (aimScenarios for the last three).
enum class Takedown : int { None = 0, Direct = 1, Nested = 2, Chain4 = 3, Chain5 = 4, CaseDecoy = 5 };
// Which "Update" runs while aiming: the aimer's own (FrameInput::aimer), or, with aimScenarios, the Update of
// a ZBHijackAimer class object whose FName number is 1, "update" of ZBHijackAimer, or "Update" of a class
// "ZBHIJACKAIMER"; each on an aimer object of its own (the case function on the ZB aimer).
enum class AimTarget : int { Aimer = 0, NumberedClass = 1, CaseFunction = 2, CaseClass = 3 };

// Which keys the mouse counts arrive under: Own (MouseX on aTurn, MouseY on aLookUp), Swapped (the user
// bound MouseX to aLookUp and MouseY to aTurn), OtherNumber (on their own axes, but under a key that has
// the mouse name's index and another FName number: not the mouse).
enum class MouseKeys : int { Own = 0, Swapped = 1, OtherNumber = 2 };

// Several chase cameras in one frame, the way an engine that ticks its cameras in two passes calls
// them: first every camera's update up to and with GetTweakYaw and its automatic moves (the yaw round),
// then every camera's curve step and placement (the curve round). An aim frame's aimer runs between
// the two rounds; a camera destroyed in this frame has its yaw round but no curve round.
constexpr int MaxRoundCameras = 16;
struct CameraRounds {
    int cameras[MaxRoundCameras] = {};  // chase camera indices (0, 1, 2.. the extra cameras), in call order
    int count = 0;
    int destroyed = -1;                 // the camera index destroyed between its two rounds, or -1
};

struct FrameInput {
    int mouseX = 0;              // mouse counts of this frame (DirectInput sign: +X right, +Y towards the user)
    int mouseY = 0;
    int mouseReports = 1;        // split the counts into this many axis events per axis (1..16)
    MouseKeys mouseKeys = MouseKeys::Own;
    float stickX = 0.0f;         // gamepad right stick, -1..1, fed to aTurn / aLookUp as gamepad events
    float stickY = 0.0f;
    float dt = 1.0f / 60.0f;     // frame time in seconds
    int camera = 0;              // which chase camera updates this frame (0, 1, or 2.. for the extra cameras)
    bool chaseCamera = true;     // run the chase camera's update (not while aiming: the aimer's camera is up)
    bool chaseWhileAiming = false;  // in an aim frame, the chase camera updates too, right after the aimer
    // Automatic camera behaviour of the stock game:
    bool playerMoving = false;        // sets the tilt bits (m_settings +0xA4 0xC0) and lets follow-behind act
    int32_t playerHeading = 0;        // heading follow-behind swings towards, rotation units
    bool scriptedView = false;        // chase flags 0x8000: the curve drifts to the scripted position
    bool disguiseDutching = false;    // +0x140 returns a yaw delta
    bool combatFraming = false;       // +0x144 returns a yaw delta
    bool initialRotation = false;     // +0x150 returns a yaw delta
    bool kismetYaw = false;           // +0x154 returns kismetYawValue instead of the yaw passed in
    int32_t kismetYawValue = 0;
    bool obstruction = false;         // +0x19C reports a rotation speed that turns the yaw
    bool obstructionNull = false;     // +0x19C returns null (no result this frame)
    // Aiming: run the aimer's script function "Update" (Locals' first float = dt).
    bool aiming = false;
    int aimer = 0;                    // 0 ZBHijackAimer, 1 DLC1HijackAimer
    ScriptPath aimPath = ScriptPath::ProcessEvent;
    bool aimBothPaths = false;        // run "Update" once through each call site this frame
    Takedown takedown = Takedown::None;
    bool otherScript = true;          // also run an unrelated "Update" (class QRCam_Chase) and a "Tick"
    const struct FrameExtras* extras = nullptr;  // raw deltas, input script, kept flags (FrameProbe.h)
    // The curve step:
    uint32_t curveSetsChaseBits = 0;  // the stock getNewCurvePosition itself sets these chase-flag bits
    // Aiming scenarios (AimScenarios.cpp):
    AimTarget aimTarget = AimTarget::Aimer;
    bool aimNullLocals = false;       // the frame's Locals pointer is null
    float aimDt = -1.0f;              // frame time the Locals hold; < 0: dt
    const CameraRounds* rounds = nullptr;  // non-null: the cameras' two rounds instead of one camera's update
};

void EngineFrame(const FrameInput& in);
// The order of the last frame's camera rounds as the engine called them: "y3" the yaw round of camera 3,
// "a" the aimer, "c3" its curve round, "x3" camera 3 destroyed; space-separated. Empty without rounds.
const char* FrameCallOrder();

struct EngineState {
    uint64_t frames;            // EngineFrame calls
    int32_t cameraYaw;          // chase camera +0xF4 (rotation units, 65536 a turn, not wrapped)
    float curvePosition;        // chase camera's position on its curve, 0..1
    double viewPitch;           // elevation of the camera-to-POI line at that position, rotation units
    float stickX;               // chase camera +0x8C / +0x90 as updateInput left them
    float stickY;
    uint32_t chaseFlags;        // chase camera +0x120
    float aTurnSeen;            // aTurn / aLookUp after this frame's axis events (before the engine cleared them)
    float aLookUpSeen;
    float aimYawInput;          // aimer +0xDC
    float aimPitchValue;        // aimer +0xE4
    int32_t aimYaw;             // the aimer's yaw, turned by its "Update" by trunc(yaw input x M)
    double aimViewPitchDegrees; // pitch value x pitch scale
};
EngineState ReadEngineState(int camera = 0, int aimer = 0);

// How often each stock function really ran (reached through its slot, a hook or a forwarder).
struct StockCalls {
    uint32_t axisAccumulate, updateInput, getTweakYaw, getNewCurvePosition;
    uint32_t disguiseDutching, combatRotation, initialRotation, kismetSetYaw, obstructionSpeed;
    uint32_t curveCameraOffset, curvePoiOffset;
    uint32_t processInternal;   // every script function run
    uint32_t aimerUpdates;      // "Update" of an aimer class run by ProcessInternal
};
StockCalls ReadStockCalls();

// Host objects, for tests and scenario set-up that poke fields directly (all 0 before the build).
struct HostObjects {
    uint32_t playerController;     // Outer of the player input; float +0x6EC is the mouse slider
    uint32_t playerInput;          // class ZBInput; vtable 0x1E50618
    uint32_t chaseCamera[2];       // class ZBCam_Chase / DLC1Cam_Chase; vtable 0x1E53EC0
    uint32_t chaseSettings[2];     // their m_settings (+0x98), class QRCam_SettingsChase
    uint32_t aimer[2];             // ZBHijackAimer, DLC1HijackAimer instances
    uint32_t aimerLimits[2];       // aimer +0x88
    uint32_t aimerView[2];         // aimer +0x94
    uint32_t aimerRemoteView[2];   // the object at view +0xA0 and +0xC8 (0 when detached)
    uint32_t updateFunction[2];    // function "Update" whose Outer is each aimer class
    uint32_t aimerClass[2];
    uint32_t takedownClass;        // "ZBMovementType_Tobrin_Takedown"
    uint32_t classClass;           // the meta-class "Class"
    int32_t nameIndexMouseX, nameIndexMouseY, nameIndexUpdate;
    int32_t nameIndexAimer[2], nameIndexTakedown;
};
HostObjects GetHostObjects();

// Object layout the stand-in uses (the FName place is the reference build's; the class place is
// this stand-in's own choice and has to be found by detection).
constexpr uint32_t ObjectOuterOffset = 0x24;
constexpr uint32_t ObjectNameOffset = 0x28;
constexpr uint32_t ObjectClassOffset = 0x34;

// Scenario helpers (game thread).
void SetSensitivitySlider(float value);
void SetInputBools(uint32_t bools);
void SetCurveShape(int camera, CurveShape shape);
void SetCurvePosition(int camera, float position);
void SetCameraYaw(int camera, int32_t yaw);
// zoomed sets aimer +0x104 bit 0; fov the view object's field of view; remoteFov > 0 attaches the
// remote view object (view +0xA0 == view +0xC8) with that field of view, <= 0 detaches it.
void SetAimerView(int aimer, bool zoomed, float fov, float remoteFov);

// One step of a chase camera's update on its own, through its table slot (GetTweakYaw +0x13C or the curve
// step +0x158), in whatever order a test asks for (game thread, between frames).
enum class CameraStep : int { TweakYaw = 0, CurveStep = 1 };
void RunCameraStep(int camera, CameraStep step);

// The engine's player input replaced by a copy in pages of its own (same table, fields and Outer), which
// DestroyDisposablePlayerInput decommits after putting the image's own input back: a plug-in that kept
// the copy's address then holds a destroyed object. Release frees the reservation when done.
bool UseDisposablePlayerInput();
void DestroyDisposablePlayerInput();
void ReleaseDisposablePlayerInput();

// The view pitch (rotation units) a chase camera shows at a curve position, computed through the
// camera's +0x15C / +0x160 slots as the engine does.
double CameraViewPitchAt(int camera, float position);

// ---------------------------------------------------------------------------------------------
// The curve step: what slot +0x158 (getNewCurvePosition) did in the last chase-camera update

struct CurveStepRecord {
    int camera;                   // the chase camera that updated (0 or 1); -1 before the first update
    float positionIn;             // position handed to the slot
    float positionOut;            // what the slot returned (the engine's new position)
    float stockPositionIn;        // position the stock function itself was given
    float stockPositionOut;       // what the stock function itself returned (NaN: it did not run)
    uint32_t chaseFlagsBefore;    // chase flags (+0x120) right before the slot call
    uint32_t chaseFlagsSeen;      // as the stock function found them on entry
    uint32_t chaseFlagsAfter;     // right after the slot call returned
    uint32_t settingsFlagsBefore; // m_settings +0xA4 right before the slot call (0 when m_settings is null)
    uint32_t settingsFlagsSeen;   // as the stock function found them on entry
    uint32_t settingsFlagsAfter;  // right after the slot call returned
    uint32_t curveCalls;          // getCurveCameraOffset plus GetCurvePOIOffset runs during the slot call
    double stockViewPitch;        // view pitch at stockPositionOut (rotation units), from the curve directly
    double viewPitch;             // view pitch at positionOut, as the engine placed the camera
    int64_t slotTicks;            // QueryPerformanceCounter ticks the slot call took
    int64_t stockTicks;           // of those, the stock function's own (0: it did not run)
};
CurveStepRecord LastCurveStep();
// Called on the game thread in each chase-camera update right before slot +0x158, after GetTweakYaw and
// the automatic moves (null: nothing is called). Lets a test act between the two, e.g. press a hotkey.
using CurveStepCallback = void (*)(int camera);
void SetBeforeCurveStep(CurveStepCallback callback);
// QueryPerformanceCounter ticks that `calls` calls of QueryPerformanceCounter take on this thread.
int64_t CounterCallTicks(int calls);

// Scenario helpers for the curve step (game thread, between frames).
// present = false makes the camera's m_settings (+0x98) null until it is called with true again.
void SetChaseSettingsPresent(int camera, bool present);
void SetChaseCurveSpeed(int camera, float curveSpeedInternal);   // m_settings +0x31C
float ChaseCurveSpeed(int camera);
void SetChaseLinearDivisor(int camera, float divisor);           // m_settings +0xA0
// Aiming scenarios (AimScenarios.cpp), game thread.

// Every aimer object (the two aimers and, with aimScenarios, the decoys' aimers) gets these values;
// a NaN leaves a value as it is.
void SetAimerTuning(float yawRate, float pitchScale, float pitchMin, float pitchMax);
// The player input's aim factors (+0x1B4 X, +0x1B8 Y; 1.0 at the build).
void SetInputAimFactors(float x, float y);
// Every aimer's +0x74 and +0x88 pointers present or null.
void SetAimerLinks(bool owner, bool limits);
// Every aimer's zoom bit and view field of view; remoteFov > 0 attaches the remote view at view +0xA0
// and +0xC8; remoteSplit attaches it at +0xC8 only (+0xA0 null), so that it is not usable.
void SetAimersView(bool zoomed, float fov, float remoteFov, bool remoteSplit);
// Publishes the name ImageOptions::lateAimName held back: its entry, then the grown count. Returns its
// GNames index, -1 when there is none (left).
int32_t ReleaseLateAimName();

// The aim frame's first "Update" run, as the results show it: the aimer's yaw input and pitch value
// when the engine's ProcessInternal had finished (before a hook at the call site could act) and
// after the call returned, and the view as the hook could see it.
struct AimRunRecord {
    int path;              // 0 none, 1 event (ProcessEvent), 2 script call (CallFunction), 3 both
    float inputBefore, inputAfter;   // +0xDC
    float pitchBefore, pitchAfter;   // +0xE4
    float fov;             // view +0x58 (0 without a view)
    int zoomed;            // +0x104 bit 0
    float remoteFov;       // +0x58 of the object at view +0xC8 when it equals view +0xA0, else -1
};
AimRunRecord TakeAimRunRecord();   // the last aim frame's record (path 0 when none ran), then cleared

}  // namespace standin
