// The engine's name table (GNames), object table (GObjObjects) and the objects the engine plays with:
// packages, the meta-classes and every class the developer dump looks for, their functions,
// properties, states and default objects, the player controller and input, two chase cameras with
// their settings, two aimers with their limits, parameters and views, and generated objects that
// give the tables the size of a running game. Everything lives in memory of its own (the game's heap),
// only the table headers and the mouse name constants sit in the image.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineInternal.h"
#include "EngineAimData.h"
#include "EngineObjects.h"
#include "GameClasses.h"
#include "HostLayout.h"
#include "TableDamage.h"

namespace standin {

using namespace enginedata;

namespace {

// The stand-in's 35 MB image leaves Wine little address space: d3d9 (wined3d) and the window fail
// to load beside a plug-in's thread when the arena takes more than the tables need.
constexpr uint32_t ArenaSize = 1u << 20;     // the default tables use well under 1 MB
constexpr uint32_t FarArenaSize = 4u << 20;  // about 3 MB used with farAimNames
constexpr int FarNameIndex = 50001;

const char* const OtherClassNames[] = {
    "Package", "Level", "StaticMeshComponent", "LightComponent", "SoundCue", "Texture2D", "Material",
};
const char* const PaddingPrefixes[] = {"SM_Rock", "Mat_Wall", "Snd_Step", "Tex_Brick", "Light_Fill", "Anim_Idle"};

bool BuildNames(const ImageOptions& options, TableDamageSetup* damage) {
    AddName("None");
    const char* const fixed[] = {"Core", "Engine", "QRGame", "ZBGame", "DLC1Game", "ZBMap_Tobrin",
                                 "PersistentLevel", "MouseX", "MouseY", "Gamepad_RightStick_Right",
                                 "Gamepad_RightStick_Up", "Tick", "AimTick", "TakedownTick", "BeginState",
                                 "Aiming", "DeltaTime", "CurvePoint", "Offset", "aTurn", "aLookUp", "m_settings"};
    for (const char* text : fixed) AddName(text);
    for (const char* text : OtherClassNames) AddName(text);
    for (const char* text : DumpListedClasses)
        if (std::strcmp(text, "ZBHijackAimer") && std::strcmp(text, "DLC1HijackAimer")) AddName(text);

    const char* const aimNames[] = {"Update", "ZBHijackAimer", "DLC1HijackAimer", "ZBMovementType_Tobrin_Takedown"};
    const bool farAway[] = {false, false, options.farAimNames, options.farAimNames};
    if (options.aimScenarios) AddAimDecoyNames();   // ahead of the real ones: a case-blind search finds them first
    for (int i = 0; i < 4; ++i) {
        if (farAway[i] || AimNameMoved(options, i)) continue;
        options.wideAimNames ? AddAsciiAsWide(aimNames[i]) : AddName(aimNames[i]);
    }

    damage->firstGeneratedName = static_cast<int>(B->names.size());
    AddWideName(L"Statue_\u00DCnter");
    AddName("Caf\xE9_Sign");
    char text[64];
    const int wanted = options.paddingNames < 1100 ? 1100 : options.paddingNames;
    for (int i = 0; i < wanted || (options.farAimNames && static_cast<int>(B->names.size()) < FarNameIndex); ++i) {
        std::snprintf(text, sizeof text, "%s%05d", PaddingPrefixes[i % 6], i);
        const bool victim = i == 5;
        const int index = AddName(text, victim);
        if (victim) damage->victimNameEntry = B->names[index];
    }
    damage->endGeneratedName = static_cast<int>(B->names.size());
    for (int i = 0; i < 4; ++i) {
        if (!farAway[i] || AimNameMoved(options, i)) continue;
        options.wideAimNames ? AddAsciiAsWide(aimNames[i]) : AddName(aimNames[i]);
    }
    if (!PlaceAimNames(options, aimNames)) return false;
    for (const char* text2 : {"ZBHijackAimer", "DLC1HijackAimer", "ZBMovementType_Tobrin_Takedown"}) {
        const std::string name = std::string("Default__") + text2;
        AddName(name.c_str());
    }
    AddName("ObjectArchetype");
    return B->names.size() == B->nameIndex.size() + static_cast<size_t>(B->nullNames);
}

// The packages, then the meta-class first (its own class) and the classes every object needs.
void BuildClasses() {
    B->linker = B->Alloc(0x100);
    Field<uint32_t>(B->linker, 0) = 0x1E30000;
    for (const char* package : GamePackages) B->packages[package] = MakeObject(0x80, 0, 0, Name(package));
    MakeClass("Class");
    for (const char* name : DumpListedClasses) MakeClass(name);
    for (const char* name : OtherClassNames) MakeClass(name);
    MakeClass("ZBMovementType_Tobrin_Takedown");
    for (const auto& entry : B->packages) Field<uint32_t>(entry.second, ObjClass) = ClassNamed("Package");

    HostObjects& o = Engine.objects;
    o.classClass = ClassNamed("Class");
    o.aimerClass[0] = ClassNamed("ZBHijackAimer");
    o.aimerClass[1] = ClassNamed("DLC1HijackAimer");
    o.takedownClass = ClassNamed("ZBMovementType_Tobrin_Takedown");
}

// Functions, properties, a state and a structure of the classes, then every class's default object.
void BuildMembers() {
    HostObjects& o = Engine.objects;
    o.updateFunction[0] = MakeFunction(o.aimerClass[0], "Update", true);
    o.updateFunction[1] = MakeFunction(o.aimerClass[1], "Update", true);
    Engine.otherUpdateFunction = MakeFunction(ClassNamed("QRCam_Chase"), "Update", true);
    Engine.tickFunction = MakeFunction(ClassNamed("ZBPlayerController"), "Tick", true);
    Engine.aimTickFunction = MakeFunction(ClassNamed("ZBMovementType_Tobrin_Aim"), "AimTick", true);
    Engine.takedownFunction = MakeFunction(o.takedownClass, "TakedownTick", true);
    const uint32_t aimingState = MakeObject(FunctionObjectSize, ClassNamed("State"), o.aimerClass[0], Name("Aiming"));
    MakeFunction(aimingState, "BeginState", false);
    MakeObject(0x80, ClassNamed("FloatProperty"), ClassNamed("PlayerInput"), Name("aTurn"));
    MakeObject(0x80, ClassNamed("FloatProperty"), ClassNamed("PlayerInput"), Name("aLookUp"));
    MakeObject(0x80, ClassNamed("ObjectProperty"), ClassNamed("QRCam_ChaseNative"), Name("m_settings"));
    const uint32_t curvePoint =
        MakeObject(FunctionObjectSize, ClassNamed("ScriptStruct"), ClassNamed("QRCam_SettingsChase"), Name("CurvePoint"));
    MakeObject(0x80, ClassNamed("StructProperty"), curvePoint, Name("Offset"));
    MakeDefaults();
}

// The settings of a chase camera: the curve of the image's options, or a copy of another's values.
uint32_t MakeChaseSettings(uint32_t controller, int number, const ImageOptions& options, uint32_t copyOf) {
    const uint32_t settings =
        MakeObject(SettingsObjectSize, ClassNamed("QRCam_SettingsChase"), controller, Name("QRCam_SettingsChase"), number);
    if (copyOf) {
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(settings + ObjHeaderSize)),
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(copyOf + ObjHeaderSize)),
                    SettingsObjectSize - ObjHeaderSize);
        return settings;
    }
    Field<float>(settings, SetLinearDivisor) = 9000.0f;
    Field<float>(settings, SetPoiHeight) = 60.0f;
    Field<float>(settings, SetCurveMinX) = 150.0f;
    Field<float>(settings, SetCurveMaxX) = 320.0f;
    Field<float>(settings, SetCurveLowZ) = -40.0f;
    Field<float>(settings, SetCurveHighZ) = 380.0f;
    Field<int32_t>(settings, SetShape) = static_cast<int32_t>(options.curve);
    Field<float>(settings, SetCurveSpeed) = -0.8f;   // the sign is the host's; the magnitude is used
    return settings;
}

// A chase camera of the class under the camera controller, reading the player's input and its settings.
uint32_t MakeChaseCamera(const char* cls, int number, uint32_t controller, uint32_t settings) {
    const uint32_t camera = MakeObject(CamObjectSize, ClassNamed(cls), controller, Name(cls), number);
    Field<uint32_t>(camera, ObjVtable) = ChaseCameraVtable;
    Field<uint32_t>(camera, CamInput) = Engine.objects.playerInput;
    Field<uint32_t>(camera, CamSettings) = settings;
    Field<float>(camera, CamCurvePosition) = 0.5f;
    return camera;
}

// The world: a level, the player's controller and input, the camera controller, the two chase cameras
// and the extra ones (more objects that need a camera slot than the plug-in keeps: copies of the first
// one's settings). Returns the level.
uint32_t BuildWorld(const ImageOptions& options) {
    HostObjects& o = Engine.objects;
    const uint32_t level = MakeObject(0x100, ClassNamed("Level"), B->packages["ZBMap_Tobrin"], Name("PersistentLevel"));
    o.playerController = MakeObject(ControllerObjectSize, ClassNamed("ZBPlayerController_Tobrin"), level,
                                    Name("ZBPlayerController_Tobrin"), 1);
    Field<float>(o.playerController, ControllerSlider) = options.sensitivitySlider;
    o.playerInput = MakeObject(InputObjectSize, ClassNamed("ZBInput"), o.playerController, Name("ZBInput"), 1);
    Field<uint32_t>(o.playerInput, ObjVtable) = PlayerInputVtable;
    Field<uint32_t>(o.playerInput, InputBools) = options.inputBools;
    Field<float>(o.playerInput, InputAimFactors) = 1.0f;
    Field<float>(o.playerInput, InputAimFactors + 4) = 1.0f;
    const uint32_t controller =
        MakeObject(0x200, ClassNamed("ZBCam_CameraController"), o.playerController, Name("ZBCam_CameraController"), 1);
    const char* const chaseClasses[2] = {"ZBCam_Chase", "DLC1Cam_Chase"};
    for (int i = 0; i < 2; ++i) {
        o.chaseSettings[i] = MakeChaseSettings(controller, i + 1, options, 0);
        o.chaseCamera[i] = MakeChaseCamera(chaseClasses[i], 1, controller, o.chaseSettings[i]);
        Field<int32_t>(o.chaseCamera[i], CamYaw) = 16384 * i;
    }
    Engine.extraCameraCount = options.extraChaseCameras < MaxExtraChaseCameras ? options.extraChaseCameras : MaxExtraChaseCameras;
    for (int i = 0; i < Engine.extraCameraCount; ++i) {
        const uint32_t settings = MakeChaseSettings(controller, i + 3, options, o.chaseSettings[0]);
        Engine.extraCameras[i] = MakeChaseCamera("ZBCam_Chase", i + 2, controller, settings);
    }
    return level;
}

// Two aimers with their limits, parameters and views.
void BuildAimers() {
    HostObjects& o = Engine.objects;
    const char* const limitClasses[2] = {"ZBHijackAimerParameters", "DLC1Cam_HijackAimerParameters"};
    for (int i = 0; i < 2; ++i) {
        const uint32_t aimer =
            MakeObject(AimerObjectSize, o.aimerClass[i], o.playerController, Field<int32_t>(o.aimerClass[i], ObjNameIndex), 1);
        const uint32_t limits = MakeObject(0x100, ClassNamed(limitClasses[i]), aimer, Name(limitClasses[i]), 1);
        Field<float>(limits, LimitsPitchMin) = -30.0f;
        Field<float>(limits, LimitsPitchMax) = 30.0f;
        const uint32_t params = MakeObject(0x100, ClassNamed("ZBAimingParameters"), aimer, Name("ZBAimingParameters"), i + 1);
        const uint32_t inner =
            MakeObject(0x100, ClassNamed("ZBCam_HijackAimerParameters"), params, Name("ZBCam_HijackAimerParameters"), i + 1);
        Field<uint32_t>(params, ParamsInner) = inner;
        Field<float>(inner, InnerPitchScale) = 2.0f;
        const uint32_t view = MakeObject(0x100, ClassNamed("ZBCam_HijackAimer"), aimer, Name("ZBCam_HijackAimer"), i + 1);
        Field<float>(view, ViewFov) = 70.0f;
        const uint32_t remote =
            MakeObject(0x100, ClassNamed("DLC1Cam_SettingsDeviceAim"), view, Name("DLC1Cam_SettingsDeviceAim"), i + 1);
        Field<float>(remote, ViewFov) = 70.0f;
        Field<uint32_t>(aimer, AimOwner) = o.playerController;
        Field<uint32_t>(aimer, AimLimits) = limits;
        Field<uint32_t>(aimer, AimParams) = params;
        Field<uint32_t>(aimer, AimView) = view;
        Field<float>(aimer, AimYawRate) = 90.0f;
        o.aimer[i] = aimer;
        o.aimerLimits[i] = limits;
        o.aimerView[i] = view;
        o.aimerRemoteView[i] = remote;
    }
}

// Generated objects: unique names and numbered instances of a few engine classes, some empty slots.
void BuildGeneratedObjects(const ImageOptions& options, uint32_t level, TableDamageSetup* damage) {
    const char* const paddingClasses[] = {"StaticMeshComponent", "LightComponent", "SoundCue", "Texture2D", "Material"};
    const int wanted = options.paddingObjects < 1000 ? 1000 : options.paddingObjects;
    damage->firstGeneratedObject = static_cast<int>(B->slots.size());
    for (int i = 0; i < wanted; ++i) {
        if (i % 53 == 52) { B->slots.push_back(0); continue; }
        const char* cls = paddingClasses[i % 5];
        const bool numbered = i % 2 == 1;
        const int name = numbered ? Name(cls) : damage->firstGeneratedName + 2 + i % (damage->endGeneratedName - damage->firstGeneratedName - 2);
        const bool victim = i == 10;
        const uint32_t object = MakeObject(0x100, ClassNamed(cls), level, name, numbered ? i + 1 : 0, victim);
        if (victim) damage->victimObject = object;
    }
    damage->endGeneratedObject = static_cast<int>(B->slots.size());
}

// Archetypes: every object's is the default object of its class (0 for classes and defaults).
void SetArchetypes() {
    for (uint32_t object : B->slots) {
        if (!object) continue;
        auto found = B->defaults.find(Field<uint32_t>(object, ObjClass));
        if (found != B->defaults.end() && found->second != object) Field<uint32_t>(object, ObjArchetype) = found->second;
    }
}

// The name indices the engine's frames use.
void NoteNameIndices() {
    HostObjects& o = Engine.objects;
    o.nameIndexMouseX = Name("MouseX");
    o.nameIndexMouseY = Name("MouseY");
    o.nameIndexUpdate = Field<int32_t>(o.updateFunction[0], ObjNameIndex);
    o.nameIndexAimer[0] = Field<int32_t>(o.aimerClass[0], ObjNameIndex);
    o.nameIndexAimer[1] = Field<int32_t>(o.aimerClass[1], ObjNameIndex);
    o.nameIndexTakedown = Field<int32_t>(o.takedownClass, ObjNameIndex);
    Engine.nameIndexStickRight = Name("Gamepad_RightStick_Right");
    Engine.nameIndexStickUp = Name("Gamepad_RightStick_Up");
}

bool BuildObjects(const ImageOptions& options, TableDamageSetup* damage) {
    BuildClasses();
    BuildMembers();
    const uint32_t level = BuildWorld(options);
    BuildAimers();
    BuildGeneratedObjects(options, level, damage);
    SetArchetypes();
    NoteNameIndices();
    if (options.aimScenarios && !BuildAimScenarioObjects()) return false;
    return B->used < B->arenaBytes;
}

bool PublishTables(TableDamageSetup* damage) {
    const uint32_t namesData = B->PublishNames();
    void* slots = namesData ? B->PublishSlots(static_cast<uint32_t>(B->slots.size())) : nullptr;
    if (!slots) return false;

    At<uint32_t>(GNamesDataAddress) = namesData;
    At<int32_t>(GNamesCountAddress) = static_cast<int32_t>(B->names.size());
    At<uint32_t>(GNamesCountAddress + 4) = static_cast<uint32_t>(B->names.size() + 64);   // capacity
    At<uint32_t>(GObjObjectsDataAddress) = AddressOf(slots);
    At<int32_t>(GObjObjectsCountAddress) = static_cast<int32_t>(B->slots.size());
    At<uint32_t>(GObjObjectsCountAddress + 4) = static_cast<uint32_t>(B->slots.size() + 256);   // capacity
    At<int32_t>(MouseXNameAddress) = Engine.objects.nameIndexMouseX;
    At<int32_t>(MouseXNameAddress + 4) = 0;
    At<int32_t>(MouseYNameAddress) = Engine.objects.nameIndexMouseY;
    At<int32_t>(MouseYNameAddress + 4) = 0;

    HoldBackLateAimName(namesData);
    damage->namesData = namesData;
    damage->namesCount = static_cast<int32_t>(B->names.size());
    damage->objectsData = AddressOf(slots);
    damage->objectsCount = static_cast<int32_t>(B->slots.size());
    return true;
}

}  // namespace

bool BuildEngineData(const ImageOptions& options) {
    uint32_t arenaBytes = options.farAimNames ? FarArenaSize : ArenaSize;
    for (int32_t at : options.aimNameAt)
        if (at >= 0) arenaBytes = FarArenaSize;   // the name array reaches that far
    Builder builder;
    if (!builder.Reserve(arenaBytes)) {
        SetImageError("engine data: no memory for the object arena");
        return false;
    }
    B = &builder;
    TableDamageSetup damage{};
    const bool ok = BuildNames(options, &damage) && BuildObjects(options, &damage) && PublishTables(&damage);
    B = nullptr;
    if (!ok) {
        SetImageError("engine data: the object arena is too small or a name is duplicated");
        return false;
    }
    RememberTableDamageSetup(damage);
    // A key name like "MouseX_2" carries a number: a reader that compares the index alone, or takes the
    // number for 0, shows here.
    At<int32_t>(MouseXNameAddress + 4) = options.mouseNameNumber;
    At<int32_t>(MouseYNameAddress + 4) = options.mouseNameNumber;
    return true;
}

}  // namespace standin
