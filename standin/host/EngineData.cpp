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
#include <unordered_map>
#include <vector>

#include "EngineInternal.h"
#include "HostLayout.h"
#include "TableDamage.h"

namespace standin {

namespace {

constexpr uint32_t PageSize = 0x1000;
// The stand-in's 35 MB image leaves Wine little address space: d3d9 (wined3d) and the window fail
// to load beside a plug-in's thread when the arena takes more than the tables need.
constexpr uint32_t ArenaSize = 1u << 20;     // the default tables use well under 1 MB
constexpr uint32_t FarArenaSize = 4u << 20;  // about 3 MB used with farAimNames
uint32_t ArenaBytes = ArenaSize;             // the arena of this build
constexpr uint32_t SlotGuardBytes = 0x10000;  // reserved, never committed, after the slot array: reads beyond fault
constexpr int FarNameIndex = 50001;

const char* const DumpClassNames[] = {
    "Object", "Field", "Struct", "State", "Class", "Function", "Property", "FloatProperty", "IntProperty",
    "BoolProperty", "StructProperty", "ObjectProperty", "ScriptStruct", "Input", "PlayerInput", "QRInput",
    "ZBInput", "Actor", "Controller", "PlayerController", "QRPlayerController", "ZBPlayerController",
    "ZBPlayerController_Tobrin", "Camera", "QRCam_CameraControllerNative", "QRCam_CameraController",
    "QRCam_CameraController_ThirdPerson", "ZBCam_CameraController", "DLC1Cam_CameraController", "QRCamera",
    "QRCam_Decorator", "QRCam_ChaseNative", "QRCam_Chase", "ZBCam_Chase", "DLC1Cam_Chase",
    "QRCam_SettingsChase", "QRCam_Parameters", "ZBCam_Parameters", "QRMaths", "ZBHijackAimer",
    "DLC1HijackAimer", "ZBAimingParameters", "ZBHijackAimerParameters", "ZBCam_HijackAimer",
    "ZBMovementType_Tobrin_Aim", "DLC1MovementType_Dunvel_Aiming",
    // Named only by the instance list:
    "DLC1Cam_SettingsDeviceAim", "DLC1Cam_Parameters", "DLC1Cam_HijackAimerParameters",
    "ZBCam_HijackAimerParameters",
};
const char* const OtherClassNames[] = {
    "Package", "Level", "StaticMeshComponent", "LightComponent", "SoundCue", "Texture2D", "Material",
};
const char* const PaddingPrefixes[] = {"SM_Rock", "Mat_Wall", "Snd_Step", "Tex_Brick", "Light_Fill", "Anim_Idle"};

struct Builder {
    uint8_t* arena = nullptr;
    uint32_t used = 0;
    std::vector<uint32_t> names;              // FNameEntry addresses, in index order
    std::vector<uint32_t> slots;              // object addresses, in slot order (0: empty)
    std::unordered_map<std::string, int> nameIndex;
    std::unordered_map<std::string, uint32_t> classes;
    std::unordered_map<uint32_t, uint32_t> defaults;   // class -> its default object
    std::unordered_map<std::string, uint32_t> packages;
    uint32_t linker = 0;
    int32_t linkerIndex = 0;
    int nullNames = 0;                        // null GNames entries (gaps before names placed far away)
};

Builder* B = nullptr;   // during BuildEngineData only

uint32_t Alloc(uint32_t size, uint32_t align = 8) {
    const uint32_t at = (B->used + align - 1) & ~(align - 1);
    if (at + size > ArenaBytes) return 0;
    B->used = at + size;
    return AddressOf(B->arena) + at;
}

// Whole pages of their own, so that a protection change touches nothing else.
uint32_t AllocPages(uint32_t size) {
    const uint32_t rounded = (size + PageSize - 1) & ~(PageSize - 1);
    uint32_t at = Alloc(rounded, PageSize);
    return at;
}

int AddEntry(uint32_t entry, const std::string& key) {
    const int index = static_cast<int>(B->names.size());
    Field<int32_t>(entry, NameEntryIndex) = index << 1;
    B->names.push_back(entry);
    B->nameIndex.emplace(key, index);
    return index;
}

int AddName(const char* text, bool ownPage = false) {
    auto found = B->nameIndex.find(text);
    if (found != B->nameIndex.end()) return found->second;
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    const uint32_t size = NameEntryText + length + 1;
    const uint32_t entry = ownPage ? AllocPages(size) : Alloc(size);
    if (!entry) return 0;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(entry + NameEntryText)), text, length + 1);
    return AddEntry(entry, text);
}

// 16-bit entry; key is the name's ASCII form for look-ups ("?" for other characters).
int AddWideName(const wchar_t* text) {
    std::string key;
    for (const wchar_t* p = text; *p; ++p) key += *p < 0x80 ? static_cast<char>(*p) : '?';
    auto found = B->nameIndex.find(key);
    if (found != B->nameIndex.end()) return found->second;
    const uint32_t length = static_cast<uint32_t>(std::wcslen(text));
    const uint32_t entry = Alloc(NameEntryText + (length + 1) * 2);
    if (!entry) return 0;
    Field<uint32_t>(entry, NameEntryFlags) = 1;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(entry + NameEntryText)), text, (length + 1) * 2);
    return AddEntry(entry, key);
}

int AddAsciiAsWide(const char* text) {
    std::wstring wide(text, text + std::strlen(text));
    return AddWideName(wide.c_str());
}

int Name(const char* text) {
    auto found = B->nameIndex.find(text);
    return found != B->nameIndex.end() ? found->second : AddName(text);
}

uint32_t MakeObject(uint32_t size, uint32_t cls, uint32_t outer, int name, int number = 0, bool ownPage = false) {
    const uint32_t object = ownPage ? AllocPages(size) : Alloc(size, 16);
    if (!object) return 0;
    Field<uint32_t>(object, ObjVtable) = 0x1E40000 + (name % 64) * 0x40;   // some table of the class
    Field<int32_t>(object, ObjInternalIndex) = static_cast<int32_t>(B->slots.size());
    Field<uint64_t>(object, ObjFlags) = 0x0000000400000001ull;
    Field<uint32_t>(object, ObjLinker) = B->linker;
    Field<int32_t>(object, ObjLinkerIndex) = B->linkerIndex++;
    Field<uint32_t>(object, ObjOuter) = outer;
    Field<int32_t>(object, ObjNameIndex) = name;
    Field<int32_t>(object, ObjNameNumber) = number;
    Field<int32_t>(object, ObjNetIndex) = -1;
    Field<uint32_t>(object, ObjClass) = cls;
    // Object bodies start with plain values (floats), not names or object pointers.
    Field<float>(object, 0x3C) = 1.0f;
    Field<float>(object, 0x40) = 256.0f;
    Field<float>(object, 0x44) = -1.0f;
    Field<float>(object, 0x48) = 0.5f;
    B->slots.push_back(object);
    return object;
}

const char* PackageOf(const std::string& cls) {
    static const char* const core[] = {"Object", "Field", "Struct", "State", "Class", "Function", "Property",
                                       "FloatProperty", "IntProperty", "BoolProperty", "StructProperty",
                                       "ObjectProperty", "ScriptStruct", "Package"};
    for (const char* c : core)
        if (cls == c) return "Core";
    if (cls.compare(0, 2, "ZB") == 0) return "ZBGame";
    if (cls.compare(0, 4, "DLC1") == 0) return "DLC1Game";
    if (cls.compare(0, 2, "QR") == 0) return "QRGame";
    return "Engine";
}

uint32_t ClassNamed(const char* name) {
    auto found = B->classes.find(name);
    return found != B->classes.end() ? found->second : 0;
}

uint32_t MakeClass(const char* name) {
    if (const uint32_t existing = ClassNamed(name)) return existing;
    const uint32_t classClass = ClassNamed("Class");
    const uint32_t cls = MakeObject(0x200, classClass, B->packages[PackageOf(name)], Name(name));
    if (!cls) return 0;
    if (!classClass) Field<uint32_t>(cls, ObjClass) = cls;   // the meta-class is its own class
    B->classes[name] = cls;
    return cls;
}

uint32_t MakeFunction(uint32_t outer, const char* name, bool withParameter) {
    const uint32_t function = MakeObject(FunctionObjectSize, ClassNamed("Function"), outer, Name(name));
    if (!function) return 0;
    Field<uint32_t>(function, FunctionFlagsOffset) = 0x00020802;
    if (withParameter) MakeObject(0x80, ClassNamed("FloatProperty"), function, Name("DeltaTime"));
    return function;
}

void MakeDefaults() {
    for (const auto& entry : B->classes) {
        const std::string name = "Default__" + entry.first;
        const uint32_t object = MakeObject(0x800, entry.second, B->packages[PackageOf(entry.first)], Name(name.c_str()));
        B->defaults[entry.second] = object;
    }
}

// ---------------------------------------------------------------------------------------------
// Aiming scenarios: names placed at chosen indices or published late, names that differ from the wanted
// ones only in case, a numbered aimer class, and takedown callers at the edge of the four-object chain.

bool AimNameMoved(const ImageOptions& options, int which) {
    return options.aimNameAt[which] >= 0 || options.lateAimName == which;
}

void AddAimDecoyNames() {
    for (const char* text : {"update", "ZBHIJACKAIMER", "dlc1hijackaimer", "zbmovementtype_tobrin_takedown"})
        AddName(text);
}

int AddAimName(const ImageOptions& options, const char* text) {
    return options.wideAimNames ? AddAsciiAsWide(text) : AddName(text);
}

// Placed names in index order, the gaps before them null; the late name last of all names so far.
bool PlaceAimNames(const ImageOptions& options, const char* const* aimNames) {
    for (;;) {
        int next = -1;
        for (int i = 0; i < 4; ++i) {
            const int32_t at = options.aimNameAt[i];
            if (at >= 0 && B->nameIndex.find(aimNames[i]) == B->nameIndex.end() && (next < 0 || at < options.aimNameAt[next]))
                next = i;
        }
        if (next < 0) break;
        if (options.aimNameAt[next] < static_cast<int32_t>(B->names.size())) return false;   // already taken
        while (static_cast<int32_t>(B->names.size()) < options.aimNameAt[next]) {
            B->names.push_back(0);
            ++B->nullNames;
        }
        AddAimName(options, aimNames[next]);
    }
    AimExtras.lateNameIndex = -1;
    if (options.lateAimName >= 0 && options.lateAimName < 4) {
        AimExtras.lateNameIndex = AddAimName(options, aimNames[options.lateAimName]);
        AimExtras.lateNameEntry = B->names[AimExtras.lateNameIndex];
    }
    return true;
}

// The published count stops before the late name (and the names made after it) until it is released.
void HoldBackLateAimName(uint32_t namesData) {
    AimExtras.fullNameCount = static_cast<int32_t>(B->names.size());
    if (AimExtras.lateNameIndex < 0) return;
    At<uint32_t>(namesData + 4 * static_cast<uint32_t>(AimExtras.lateNameIndex)) = 0;
    At<int32_t>(GNamesCountAddress) = AimExtras.lateNameIndex;
}

uint32_t MakeScenarioAimer(uint32_t cls, int name, int number) {
    const uint32_t aimer = MakeObject(AimerObjectSize, cls, Engine.objects.playerController, name, number);
    const uint32_t limits = MakeObject(0x100, ClassNamed("ZBHijackAimerParameters"), aimer, Name("ZBHijackAimerParameters"), number + 2);
    const uint32_t params = MakeObject(0x100, ClassNamed("ZBAimingParameters"), aimer, Name("ZBAimingParameters"), number + 2);
    const uint32_t inner =
        MakeObject(0x100, ClassNamed("ZBCam_HijackAimerParameters"), params, Name("ZBCam_HijackAimerParameters"), number + 2);
    const uint32_t view = MakeObject(0x100, ClassNamed("ZBCam_HijackAimer"), aimer, Name("ZBCam_HijackAimer"), number + 2);
    if (!aimer || !limits || !params || !inner || !view) return 0;
    Field<float>(limits, LimitsPitchMin) = -30.0f;
    Field<float>(limits, LimitsPitchMax) = 30.0f;
    Field<uint32_t>(params, ParamsInner) = inner;
    Field<float>(inner, InnerPitchScale) = 2.0f;
    Field<float>(view, ViewFov) = 70.0f;
    Field<uint32_t>(aimer, AimOwner) = Engine.objects.playerController;
    Field<uint32_t>(aimer, AimLimits) = limits;
    Field<uint32_t>(aimer, AimParams) = params;
    Field<uint32_t>(aimer, AimView) = view;
    Field<float>(aimer, AimYawRate) = 90.0f;
    return aimer;
}

bool BuildAimScenarioObjects() {
    AimScenarioObjects& x = AimExtras;
    const HostObjects& o = Engine.objects;
    const int zbName = Field<int32_t>(o.aimerClass[0], ObjNameIndex);
    x.numberedClass = MakeObject(0x200, o.classClass, B->packages["ZBGame"], zbName, 1);
    x.numberedUpdate = MakeFunction(x.numberedClass, "Update", true);
    x.numberedAimer = MakeScenarioAimer(x.numberedClass, zbName, 3);
    x.caseFunction = MakeFunction(o.aimerClass[0], "update", true);
    x.caseClass = MakeClass("ZBHIJACKAIMER");
    x.caseClassUpdate = MakeFunction(x.caseClass, "Update", true);
    x.caseClassAimer = MakeScenarioAimer(x.caseClass, Name("ZBHIJACKAIMER"), 4);
    // Outer chains: Grab -> Phase -> State -> takedown class (4 objects); Finish -> Step -> Phase -> State -> class (5).
    const uint32_t state = MakeObject(FunctionObjectSize, ClassNamed("State"), o.takedownClass, Name("TakedownState"));
    const uint32_t phase = MakeObject(FunctionObjectSize, ClassNamed("State"), state, Name("TakedownPhase"));
    const uint32_t step = MakeObject(FunctionObjectSize, ClassNamed("State"), phase, Name("TakedownStep"));
    x.takedownChain4 = MakeFunction(phase, "TakedownGrab", true);
    x.takedownChain5 = MakeFunction(step, "TakedownFinish", true);
    const uint32_t caseTakedown = MakeClass("zbmovementtype_tobrin_takedown");
    x.caseTakedownFunction = MakeFunction(caseTakedown, "TakedownTick", true);
    return x.numberedAimer && x.caseClassAimer && x.takedownChain4 && x.takedownChain5 && x.caseTakedownFunction;
}

bool BuildNames(const ImageOptions& options, TableDamageSetup* damage) {
    AddName("None");
    const char* const fixed[] = {"Core", "Engine", "QRGame", "ZBGame", "DLC1Game", "ZBMap_Tobrin",
                                 "PersistentLevel", "MouseX", "MouseY", "Gamepad_RightStick_Right",
                                 "Gamepad_RightStick_Up", "Tick", "AimTick", "TakedownTick", "BeginState",
                                 "Aiming", "DeltaTime", "CurvePoint", "Offset", "aTurn", "aLookUp", "m_settings"};
    for (const char* text : fixed) AddName(text);
    for (const char* text : OtherClassNames) AddName(text);
    for (const char* text : DumpClassNames)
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

bool BuildObjects(const ImageOptions& options, TableDamageSetup* damage) {
    B->linker = Alloc(0x100);
    Field<uint32_t>(B->linker, 0) = 0x1E30000;
    for (const char* package : {"Core", "Engine", "QRGame", "ZBGame", "DLC1Game", "ZBMap_Tobrin"})
        B->packages[package] = MakeObject(0x80, 0, 0, Name(package));

    // The meta-class first (its own class), then the classes every object needs.
    MakeClass("Class");
    for (const char* name : DumpClassNames) MakeClass(name);
    for (const char* name : OtherClassNames) MakeClass(name);
    MakeClass("ZBMovementType_Tobrin_Takedown");
    for (const auto& entry : B->packages) Field<uint32_t>(entry.second, ObjClass) = ClassNamed("Package");

    HostObjects& o = Engine.objects;
    o.classClass = ClassNamed("Class");
    o.aimerClass[0] = ClassNamed("ZBHijackAimer");
    o.aimerClass[1] = ClassNamed("DLC1HijackAimer");
    o.takedownClass = ClassNamed("ZBMovementType_Tobrin_Takedown");

    // Functions, properties, a state and a structure of the classes.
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

    // The world: a level, the player's controller and input, the camera controller and chase cameras.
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
        const uint32_t settings = MakeObject(SettingsObjectSize, ClassNamed("QRCam_SettingsChase"), controller,
                                             Name("QRCam_SettingsChase"), i + 1);
        Field<float>(settings, SetLinearDivisor) = 9000.0f;
        Field<float>(settings, SetPoiHeight) = 60.0f;
        Field<float>(settings, SetCurveMinX) = 150.0f;
        Field<float>(settings, SetCurveMaxX) = 320.0f;
        Field<float>(settings, SetCurveLowZ) = -40.0f;
        Field<float>(settings, SetCurveHighZ) = 380.0f;
        Field<int32_t>(settings, SetShape) = static_cast<int32_t>(options.curve);
        Field<float>(settings, SetCurveSpeed) = -0.8f;   // the sign is the host's; the magnitude is used
        const uint32_t camera = MakeObject(CamObjectSize, ClassNamed(chaseClasses[i]), controller, Name(chaseClasses[i]), 1);
        Field<uint32_t>(camera, ObjVtable) = ChaseCameraVtable;
        Field<uint32_t>(camera, CamInput) = o.playerInput;
        Field<uint32_t>(camera, CamSettings) = settings;
        Field<float>(camera, CamCurvePosition) = 0.5f;
        Field<int32_t>(camera, CamYaw) = 16384 * i;
        o.chaseCamera[i] = camera;
        o.chaseSettings[i] = settings;
    }
    // More chase cameras (more objects that need a camera slot than the plug-in keeps): copies of the
    // first one with settings of their own.
    Engine.extraCameraCount = options.extraChaseCameras < MaxExtraChaseCameras ? options.extraChaseCameras : MaxExtraChaseCameras;
    for (int i = 0; i < Engine.extraCameraCount; ++i) {
        const uint32_t settings = MakeObject(SettingsObjectSize, ClassNamed("QRCam_SettingsChase"), controller,
                                             Name("QRCam_SettingsChase"), i + 3);
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(settings + ObjHeaderSize)),
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(o.chaseSettings[0] + ObjHeaderSize)),
                    SettingsObjectSize - ObjHeaderSize);
        const uint32_t camera = MakeObject(CamObjectSize, ClassNamed("ZBCam_Chase"), controller, Name("ZBCam_Chase"), i + 2);
        Field<uint32_t>(camera, ObjVtable) = ChaseCameraVtable;
        Field<uint32_t>(camera, CamInput) = o.playerInput;
        Field<uint32_t>(camera, CamSettings) = settings;
        Field<float>(camera, CamCurvePosition) = 0.5f;
        Engine.extraCameras[i] = camera;
    }

    // Two aimers with their limits, parameters and views.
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

    // Generated objects: unique names and numbered instances of a few engine classes, some empty slots.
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

    // Archetypes: every object's is the default object of its class (0 for classes and defaults).
    for (uint32_t object : B->slots) {
        if (!object) continue;
        auto found = B->defaults.find(Field<uint32_t>(object, ObjClass));
        if (found != B->defaults.end() && found->second != object) Field<uint32_t>(object, ObjArchetype) = found->second;
    }

    o.nameIndexMouseX = Name("MouseX");
    o.nameIndexMouseY = Name("MouseY");
    o.nameIndexUpdate = Field<int32_t>(o.updateFunction[0], ObjNameIndex);
    o.nameIndexAimer[0] = Field<int32_t>(o.aimerClass[0], ObjNameIndex);
    o.nameIndexAimer[1] = Field<int32_t>(o.aimerClass[1], ObjNameIndex);
    o.nameIndexTakedown = Field<int32_t>(o.takedownClass, ObjNameIndex);
    Engine.nameIndexStickRight = Name("Gamepad_RightStick_Right");
    Engine.nameIndexStickUp = Name("Gamepad_RightStick_Up");
    if (options.aimScenarios && !BuildAimScenarioObjects()) return false;
    return B->used < ArenaBytes;
}

bool PublishTables(TableDamageSetup* damage) {
    const uint32_t nameBytes = static_cast<uint32_t>(B->names.size() * 4);
    const uint32_t namesData = AllocPages(nameBytes);
    if (!namesData) return false;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(namesData)), B->names.data(), nameBytes);

    const uint32_t slotBytes = static_cast<uint32_t>(B->slots.size() * 4);
    const uint32_t slotPages = (slotBytes + PageSize - 1) & ~(PageSize - 1);
    void* reserved = VirtualAlloc(nullptr, slotPages + SlotGuardBytes, MEM_RESERVE, PAGE_NOACCESS);
    void* slots = reserved ? VirtualAlloc(reserved, slotBytes, MEM_COMMIT, PAGE_READWRITE) : nullptr;
    if (!slots) return false;
    std::memcpy(slots, B->slots.data(), slotBytes);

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
    ArenaBytes = options.farAimNames ? FarArenaSize : ArenaSize;
    for (int32_t at : options.aimNameAt)
        if (at >= 0) ArenaBytes = FarArenaSize;   // the name array reaches that far
    void* arena = VirtualAlloc(nullptr, ArenaBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!arena) {
        SetImageError("engine data: no memory for the object arena");
        return false;
    }
    Builder builder;
    builder.arena = static_cast<uint8_t*>(arena);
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
