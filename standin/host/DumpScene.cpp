// The object dump's world: see DumpScene.h. Object header as the image's own objects have it (Outer
// +0x24, FName +0x28), but the class place is an option and every word a reader might take for a
// name index or an object pointer is either one or plainly not (0xF...... fillers are never mapped
// and never a valid index), so that only the intended offsets score in layout detection.
#include "DumpScene.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineInternal.h"
#include "GameClasses.h"
#include "HostLayout.h"
#include "ObjectTables.h"

namespace standin {

namespace {

constexpr uint32_t PageSize = TablePageSize;
constexpr uint32_t ClassBytes = 0x200;
constexpr uint32_t ContainerBytes = 0x100;      // functions, states, structures
constexpr uint32_t PropertyBytes = 0xA0;
constexpr uint32_t BigObjectBytes = 0x800;      // defaults and instances
constexpr uint32_t SmallObjectBytes = 0x50;     // padding: every candidate offset (up to +0x4B) inside
constexpr uint32_t PackageBytes = 0x80;
constexpr uint32_t RowMarkerStep = 0x40;        // body words written every this many bytes
constexpr uint32_t UnreadableRowOffset = 0x200; // the damaged default's first unreadable row
constexpr int ChainLength = 10;
constexpr uint32_t NameNumberLimit = 999999;    // the highest FName number a layout detector accepts
constexpr int LongNameLength = 300;

// Fillers: top nibble 0xF, so never an address the process maps and never a non-negative index.
constexpr uint32_t FillVtable = 0xF1E40000;
constexpr uint32_t FillStateFrame = 0xF2000000;
constexpr uint32_t FillLinkerIndex = 0xF3000000;
constexpr uint32_t FillArchetype = 0xF4000000;
constexpr uint32_t FillBody = 0xF5000000;
constexpr uint32_t GarbageEntry = 0xDEAD0000;
constexpr uint32_t UnmappedObject = 0xDEAD1000;

const char* const OtherClasses[] = {"Package", "Level", "StaticMeshComponent", "LightComponent", "SoundCue", "Material"};
const char* const PaddingClasses[] = {"StaticMeshComponent", "LightComponent", "SoundCue", "Material"};
// Live objects of the instance list, with their Outer chosen in BuildWorld.
const char* const InstanceClasses[] = {
    "QRCam_SettingsChase", "QRCam_SettingsChase", "DLC1Cam_SettingsDeviceAim", "ZBHijackAimerParameters",
    "DLC1Cam_HijackAimerParameters", "ZBCam_HijackAimerParameters", "ZBInput", "ZBCam_CameraController",
    "DLC1Cam_CameraController", "ZBCam_Chase", "DLC1Cam_Chase", "ZBPlayerController_Tobrin", "ZBHijackAimer",
    "DLC1HijackAimer",
};

// The shared table builder and what only a dump scene keeps.
struct Scene : TableBuilder {
    DumpSceneOptions options;
    std::vector<uint32_t> protectedPages;
    uint32_t level = 0;
    uint32_t namesData = 0;
    void* slotReservation = nullptr;
    uint32_t slotData = 0;
    uint32_t slotCommitted = 0;                        // bytes
    uint32_t saved[4] = {};                            // the image's own header words
    uint32_t churnVictim = 0;                          // a listed instance on a page of its own
    uint32_t churnPadding = 0;
    uint32_t churnInstance = 0;
};

Scene* S = nullptr;   // the installed scene; game-thread / test set-up only

uint32_t Addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

uint32_t Alloc(uint32_t size) { return S->Alloc(size, 16); }

uint32_t AllocPages(uint32_t size) { return S->AllocPages(size); }

bool Protect(uint32_t page, DWORD protection) {
    DWORD old = 0;
    return VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(page)), PageSize, protection, &old) != 0;
}

int Name(const std::string& text, bool ownPage = false) { return S->Name(text, ownPage); }

int WideName(const wchar_t* text) { return S->WideName(text, std::string()); }

// Words that nearly pass for a name or a class place: readable pointers that are no object of these
// tables, and an FName whose index is fine but whose number is one above what a name may carry.
void WriteRealisticFiller(uint32_t object, uint32_t slot) {
    Field<uint32_t>(object, ObjStateFrame) = object + 4;
    Field<int32_t>(object, 0x3C) = static_cast<int32_t>(slot % 1000);
    Field<uint32_t>(object, 0x40) = NameNumberLimit + 1;
    Field<uint32_t>(object, 0x44) = S->names.empty() ? 0 : S->names.front();
    Field<uint32_t>(object, 0x48) = Engine.objects.playerInput;
}

void WriteHeader(uint32_t object, uint32_t size, uint32_t cls, uint32_t outer, int32_t name, int32_t number) {
    const uint32_t slot = static_cast<uint32_t>(S->slots.size());
    Field<uint32_t>(object, ObjVtable) = FillVtable + (slot & 0xFFF) * 0x10;
    Field<int32_t>(object, ObjInternalIndex) = static_cast<int32_t>(slot);
    Field<uint64_t>(object, ObjFlags) = 0x0000000400000001ull;
    Field<uint32_t>(object, ObjStateFrame) = FillStateFrame | slot;
    Field<uint32_t>(object, ObjLinker) = S->linker;
    Field<uint32_t>(object, ObjLinkerIndex) = FillLinkerIndex | slot;
    Field<uint32_t>(object, ObjOuter) = outer;
    Field<int32_t>(object, ObjNameIndex) = S->options.nameless ? -1 : name;
    Field<int32_t>(object, ObjNameNumber) = number;
    Field<int32_t>(object, ObjNetIndex) = -1;
    Field<uint32_t>(object, ObjArchetype) = FillArchetype | slot;
    for (uint32_t at = 0x3C; at < 0x50; at += 4) Field<uint32_t>(object, at) = FillBody | (at << 12) | (slot & 0xFFF);
    for (uint32_t at = RowMarkerStep * 2; at + 4 <= size; at += RowMarkerStep) Field<uint32_t>(object, at) = FillBody | at;
    if (S->options.realisticFiller) WriteRealisticFiller(object, slot);
    Field<uint32_t>(object, S->options.classOffset) = cls;
    if (S->options.classCopyOffset) Field<uint32_t>(object, S->options.classCopyOffset) = cls;
}

uint32_t Place(uint32_t object, uint32_t size, uint32_t cls, uint32_t outer, int32_t name, int32_t number = 0) {
    if (!object) return 0;
    WriteHeader(object, size, cls, outer, name, number);
    S->slots.push_back(object);
    return object;
}

uint32_t Make(uint32_t size, uint32_t cls, uint32_t outer, int32_t name, int32_t number = 0) {
    return Place(Alloc(size), size, cls, outer, name, number);
}

uint32_t ClassNamed(const char* name) { return S->ClassNamed(name); }

const char* PackageOf(const std::string& cls) { return PackageOfClass(cls, false); }

void MakeClass(const char* name) {
    if (S->options.missingClass && std::strcmp(name, S->options.missingClass) == 0) return;
    const uint32_t meta = ClassNamed("Class");
    const bool isMeta = std::strcmp(name, "Class") == 0;
    const uint32_t cls = Make(ClassBytes, meta, S->packages[PackageOf(name)], Name(isMeta ? S->options.metaClassName : name));
    if (!cls) return;
    if (isMeta) Field<uint32_t>(cls, S->options.classOffset) = cls;   // the meta-class is its own class
    if (isMeta && S->options.classCopyOffset) Field<uint32_t>(cls, S->options.classCopyOffset) = cls;
    S->classes[name] = cls;
}

uint32_t Function(uint32_t outer, const char* name, const char* parameter, const char* parameter2 = nullptr) {
    const uint32_t function = Make(ContainerBytes, ClassNamed("Function"), outer, Name(name));
    if (parameter) Make(PropertyBytes, ClassNamed("FloatProperty"), function, Name(parameter));
    if (parameter2) Make(PropertyBytes, ClassNamed("ObjectProperty"), function, Name(parameter2));
    return function;
}

void Property(const char* cls, const char* propertyClass, int32_t name, int32_t number = 0) {
    Make(PropertyBytes, ClassNamed(propertyClass), ClassNamed(cls), name, number);
}

void BuildClassesAndMembers() {
    S->linker = Alloc(0x40);
    for (const char* package : GamePackages)
        S->packages[package] = Make(PackageBytes, 0, 0, Name(package));
    MakeClass("Class");
    for (const char* name : DumpListedClasses) MakeClass(name);
    for (const char* name : OtherClasses) MakeClass(name);
    for (const auto& entry : S->packages) {
        Field<uint32_t>(entry.second, S->options.classOffset) = ClassNamed("Package");
        if (S->options.classCopyOffset) Field<uint32_t>(entry.second, S->options.classCopyOffset) = ClassNamed("Package");
    }

    Property("PlayerInput", "FloatProperty", Name("aTurn"));
    Property("PlayerInput", "FloatProperty", Name("aLookUp"));
    Property("QRCam_ChaseNative", "ObjectProperty", Name("m_settings"));
    Property("ZBCam_Chase", "IntProperty", Name("Yaw"));
    Property("ZBHijackAimer", "BoolProperty", Name("bZoomed"));
    Function(ClassNamed("ZBHijackAimer"), "Update", "DeltaTime");
    Function(ClassNamed("DLC1HijackAimer"), "Update", "DeltaTime");
    Function(ClassNamed("QRCam_Chase"), "Update", "DeltaTime");
    Function(ClassNamed("ZBPlayerController"), "Tick", "DeltaTime");
    Function(ClassNamed("ZBMovementType_Tobrin_Aim"), "AimTick", "DeltaTime", "Target");
    Function(ClassNamed("SoundCue"), "Play", "Volume");   // an unlisted class: never dumped
    const uint32_t aiming = Make(ContainerBytes, ClassNamed("State"), ClassNamed("ZBHijackAimer"), Name("Aiming"));
    Function(aiming, "BeginState", "PreviousState");
    const uint32_t curvePoint = Make(ContainerBytes, ClassNamed("ScriptStruct"), ClassNamed("QRCam_SettingsChase"), Name("CurvePoint"));
    Make(PropertyBytes, ClassNamed("StructProperty"), curvePoint, Name("Offset"));
    // A state whose function (and that function's parameter) lie before it in slot order.
    const uint32_t early = Function(0, "BeginFollow", "Speed");
    const uint32_t following = Make(ContainerBytes, ClassNamed("State"), ClassNamed("QRCam_Chase"), Name("Following"));
    if (early) Field<uint32_t>(early, ObjOuter) = following;
}

// The damaged members and names the dump meets in its member section.
void BuildDamagedMembers() {
    Property("ZBInput", "FloatProperty", WideName(L"Statue_\u00DCnter"));
    const int unreadableEntry = Name("Vanished_Name", true);
    Property("ZBInput", "IntProperty", unreadableEntry, 2);
    S->protectedPages.push_back(S->names[static_cast<size_t>(unreadableEntry)] & ~(PageSize - 1));
    Property("PlayerInput", "BoolProperty", S->AddNonEntry(0));
    Property("PlayerInput", "IntProperty", S->AddNonEntry(GarbageEntry));
    Property("QRCamera", "FloatProperty", Name(std::string("LongName_") + std::string(LongNameLength - 9, 'x')));
    Property("QRCamera", "FloatProperty", static_cast<int32_t>(S->names.size()) + 5000, 1);   // index out of range
}

void BuildDefaults() {
    for (const auto& entry : S->classes) {
        if (entry.first == "Class") continue;
        const std::string name = "Default__" + entry.first;
        uint32_t object = 0;
        if (S->options.damaged && entry.first == "QRCam_Decorator") {
            // Its row at +0x200 and everything after lie on a no-access page.
            const uint32_t page = AllocPages(PageSize);
            const uint32_t hole = AllocPages(PageSize);
            if (!page || !hole) continue;
            object = Place(hole - UnreadableRowOffset, UnreadableRowOffset, entry.second, S->packages[PackageOf(entry.first)],
                           Name(name));
            S->protectedPages.push_back(hole);
        } else {
            object = Make(BigObjectBytes, entry.second, S->packages[PackageOf(entry.first)], Name(name));
        }
        S->defaults[entry.second] = object;
    }
    if (ClassNamed("QRMaths")) Make(BigObjectBytes, ClassNamed("QRMaths"), S->packages["QRGame"], Name("Default__"));
}

void BuildWorld() {
    S->level = Make(PackageBytes, ClassNamed("Level"), S->packages["ZBMap_Tobrin"], Name("PersistentLevel"));
    int number = 1;
    for (const char* cls : InstanceClasses) Make(BigObjectBytes, ClassNamed(cls), S->level, Name(cls), number++);
    S->churnInstance = S->slots.back();
    if (!S->options.damaged) return;

    // An Outer loop between two listed instances, and one whose Outer chain is ten long.
    const uint32_t a = Make(BigObjectBytes, ClassNamed("ZBCam_Parameters"), 0, Name("ZBCam_Parameters"), 1);
    const uint32_t b = Make(BigObjectBytes, ClassNamed("ZBCam_Parameters"), a, Name("ZBCam_Parameters"), 2);
    if (a) Field<uint32_t>(a, ObjOuter) = b;
    uint32_t outer = 0;
    for (int i = ChainLength; i >= 1; --i) outer = Make(PackageBytes, ClassNamed("Package"), outer, Name("Chain_Link"), i);
    Make(BigObjectBytes, ClassNamed("ZBAimingParameters"), outer, Name("ZBAimingParameters"), 1);
    // An unreadable listed instance, and one whose Outer is that unreadable object.
    const uint32_t gone = AllocPages(BigObjectBytes);
    Place(gone, BigObjectBytes, ClassNamed("ZBInput"), S->level, Name("ZBInput"), 7);
    S->protectedPages.push_back(gone);
    Make(BigObjectBytes, ClassNamed("ZBHijackAimerParameters"), gone, Name("ZBHijackAimerParameters"), 9);
    // A slot left pointing at memory the process never maps (a freed object's stale entry).
    S->slots.push_back(UnmappedObject);
    // Odd names: a narrow byte above 0x7F, an index of -1 with number 3.
    Make(BigObjectBytes, ClassNamed("QRCam_Parameters"), S->level, Name("Caf\xE9_Sign"));
    Make(BigObjectBytes, ClassNamed("DLC1Cam_Parameters"), S->level, -1, 3);
    // A listed instance on a page of its own, for a reader racing a game that frees it.
    S->churnVictim = Place(AllocPages(BigObjectBytes), BigObjectBytes, ClassNamed("ZBCam_Chase"), S->level, Name("ZBCam_Chase"), 77);
}

void BuildPadding() {
    const int firstName = static_cast<int>(S->names.size());
    char text[64];
    const char* const prefixes[] = {"SM_Rock", "Mat_Wall", "Snd_Step", "Light_Fill", "Anim_Idle"};
    for (int i = 0; i < S->options.paddingNames; ++i) {
        std::snprintf(text, sizeof text, "%s%05d", prefixes[i % 5], i);
        Name(text);
    }
    const int nameCount = static_cast<int>(S->names.size()) - firstName;
    for (int i = 0; i < S->options.paddingObjects; ++i) {
        if (i % 53 == 52) {
            S->slots.push_back(0);
            continue;
        }
        const uint32_t cls = ClassNamed(PaddingClasses[i % 4]);
        const int32_t name = nameCount > 0 ? firstName + i % nameCount : 0;
        const uint32_t object = Make(SmallObjectBytes, cls, S->level, name, i % 3 == 0 ? i + 1 : 0);
        if (object && S->defaults.count(cls)) Field<uint32_t>(object, ObjArchetype) = S->defaults[cls];
        if (i == 0) S->churnPadding = object;
    }
}

void BuildLate() {
    // A second class object named like a listed class, later in slot order: the first one counts.
    if (S->options.damaged && ClassNamed("Camera")) Make(ClassBytes, ClassNamed("Class"), S->packages["ZBGame"], Name("Camera"));
    for (int i = 0; i < S->options.extraInstances; ++i)
        Make(BigObjectBytes, ClassNamed("ZBInput"), S->level, Name("ZBInput"), 100 + i);
}

bool PublishScene() {
    S->namesData = S->PublishNames();
    if (!S->namesData) return false;

    const uint32_t realSlots = static_cast<uint32_t>(S->slots.size());
    const uint32_t claimed = S->options.claimedSlots ? static_cast<uint32_t>(S->options.claimedSlots) : realSlots;
    const uint32_t readable = S->options.shortSlotArray ? realSlots : (claimed > realSlots ? claimed : realSlots);
    S->slotReservation = S->PublishSlots(readable);
    if (!S->slotReservation) return false;
    S->slotData = Addr(S->slotReservation);
    S->slotCommitted = (readable * 4 + PageSize - 1) & ~(PageSize - 1);

    for (uint32_t page : S->protectedPages) Protect(page, PAGE_NOACCESS);
    S->saved[0] = At<uint32_t>(GNamesDataAddress);
    S->saved[1] = At<uint32_t>(GNamesCountAddress);
    S->saved[2] = At<uint32_t>(GObjObjectsDataAddress);
    S->saved[3] = At<uint32_t>(GObjObjectsCountAddress);
    At<uint32_t>(GNamesDataAddress) = S->namesData;
    At<int32_t>(GNamesCountAddress) = S->options.claimedNames ? S->options.claimedNames : static_cast<int32_t>(S->names.size());
    At<uint32_t>(GObjObjectsDataAddress) = S->slotData;
    At<uint32_t>(GObjObjectsCountAddress) = claimed;
    return true;
}

bool IsProtected(uint32_t page) {
    for (uint32_t p : S->protectedPages)
        if (p == page) return true;
    return false;
}

void DescribeBytes(std::string& out, uint32_t start, uint32_t size) {
    char line[80];
    std::snprintf(line, sizeof line, "region %08X %08X\n", start, size);
    out += line;
    for (uint32_t at = start; at < start + size; at += 16) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(at));
        bool zero = true;
        for (int i = 0; i < 16 && zero; ++i) zero = p[i] == 0;
        if (zero) continue;
        std::snprintf(line, sizeof line, "bytes %08X ", at);
        out += line;
        for (int i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, "%02X", p[i]);
            out += line;
        }
        out += '\n';
    }
}

// Every readable byte of the scene, in regions (what is not inside a region cannot be read).
std::string Describe() {
    std::string out;
    char line[96];
    std::snprintf(line, sizeof line, "gnames %08X %d\ngobjobjects %08X %u\n", At<uint32_t>(GNamesDataAddress),
                  At<int32_t>(GNamesCountAddress), At<uint32_t>(GObjObjectsDataAddress), At<uint32_t>(GObjObjectsCountAddress));
    out += line;
    const uint32_t arena = Addr(S->arena);
    uint32_t runStart = arena;
    for (uint32_t page = arena; page <= arena + S->arenaBytes; page += PageSize) {
        if (page < arena + S->arenaBytes && !IsProtected(page)) continue;
        if (page > runStart) DescribeBytes(out, runStart, page - runStart);
        runStart = page + PageSize;
    }
    DescribeBytes(out, S->slotData, S->slotCommitted);
    return out;
}

void Release() {
    if (!S) return;
    for (uint32_t page : S->protectedPages) Protect(page, PAGE_READWRITE);
    S->ReleaseArena();
    if (S->slotReservation) VirtualFree(S->slotReservation, 0, MEM_RELEASE);
    delete S;
    S = nullptr;
}

}  // namespace

bool BuildDumpScene(const DumpSceneOptions& options, std::string* description) {
    if (!ImageBuilt() || S) {
        SetImageError(S ? "dump scene: a scene is already installed" : "dump scene: the image is not built");
        return false;
    }
    S = new Scene;
    S->options = options;
    const uint32_t arenaBytes = (2u << 20) + static_cast<uint32_t>(options.paddingObjects) * (SmallObjectBytes + 16) +
                                static_cast<uint32_t>(options.extraInstances) * BigObjectBytes +
                                static_cast<uint32_t>(options.paddingNames) * 48;
    if (!S->Reserve(arenaBytes)) {
        Release();
        SetImageError("dump scene: no memory for the scene");
        return false;
    }
    Name("None");
    BuildClassesAndMembers();
    if (options.damaged) BuildDamagedMembers();
    BuildDefaults();
    BuildWorld();
    BuildPadding();
    BuildLate();
    if (S->used + 0x100 > S->arenaBytes || !PublishScene()) {
        RemoveDumpScene();
        SetImageError("dump scene: the scene does not fit its memory");
        return false;
    }
    if (description) *description = Describe();
    return true;
}

void RemoveDumpScene() {
    if (!S) return;
    if (S->saved[0] || S->saved[2]) {
        At<uint32_t>(GNamesDataAddress) = S->saved[0];
        At<uint32_t>(GNamesCountAddress) = S->saved[1];
        At<uint32_t>(GObjObjectsDataAddress) = S->saved[2];
        At<uint32_t>(GObjObjectsCountAddress) = S->saved[3];
    }
    Release();
}

void ChurnDumpScene(uint32_t step) {
    if (!S) return;
    if (S->churnVictim) Protect(S->churnVictim, step % 2 ? PAGE_NOACCESS : PAGE_READWRITE);
    if (S->churnPadding) Field<int32_t>(S->churnPadding, ObjNameIndex) = static_cast<int32_t>(step % (S->names.size() + 50));
    if (S->churnInstance) Field<uint32_t>(S->churnInstance, ObjOuter) = step % 3 ? S->level : S->churnInstance;
    // A slot is emptied and filled again by the next step: at most one is missing at a time.
    const uint32_t slot = 1 + (step / 2) % static_cast<uint32_t>(S->slots.size() - 1);
    uint32_t& entry = At<uint32_t>(S->slotData + slot * 4);
    entry = step % 2 ? S->slots[slot] : 0;
}

}  // namespace standin
