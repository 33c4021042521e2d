/*
 * Builds the name-table entries and objects of the aiming scenarios on the shared builder B and
 * keeps their bookkeeping in AimExtras. The four aim names (Update, the two aimer classes, the
 * takedown class) can be pinned to a chosen index over null padding or appended late and kept out
 * of the published count. Decoys that differ only in letter case go in ahead of the real names.
 * PlaceAimNames runs once every other name up to that point exists, HoldBackLateAimName once the
 * names data is published, and BuildAimScenarioObjects once Engine.objects holds the classes and
 * the player controller.
 */
#include "EngineAimData.h"

#include "EngineInternal.h"
#include "EngineObjects.h"
#include "HostLayout.h"

namespace standin {
namespace enginedata {

// which indexes aimNameAt directly, so callers pass 0 to 3; BuildNames skips a name this reports
// so that PlaceAimNames adds it instead.
bool AimNameMoved(const ImageOptions& options, int which) {
    return options.aimNameAt[which] >= 0 || options.lateAimName == which;
}

// Each decoy spells a real aim name in other letter case, and they are added before the real ones.
void AddAimDecoyNames() {
    for (const char* text : {"update", "ZBHIJACKAIMER", "dlc1hijackaimer", "zbmovementtype_tobrin_takedown"})
        AddName(text);
}

namespace {

int AddAimName(const ImageOptions& options, const char* text) {
    // Either way the new name's index comes back, which PlaceAimNames keeps for the late name.
    return options.wideAimNames ? AddAsciiAsWide(text) : AddName(text);
}

}  // namespace

// Placed names in index order, the gaps before them null; the late name last of all names so far.
bool PlaceAimNames(const ImageOptions& options, const char* const* aimNames) {
    // Each pass takes the not-yet-added placed name with the smallest target, so names go in
    // ascending index order. Example: targets {-1, 5000, 3000, -1} with 1200 names: nulls fill
    // 1200..2999, name 2 lands at 3000, then 3001..4999 are nulled and name 1 lands at 5000.
    for (;;) {
        int next = -1;
        for (int i = 0; i < 4; ++i) {
            const int32_t at = options.aimNameAt[i];
            // A name already in the table drops out, which is what ends the loop.
            if (at >= 0 && !B->HasName(aimNames[i]) && (next < 0 || at < options.aimNameAt[next]))
                next = i;
        }
        if (next < 0) break;
        // A target below the current size is an occupied slot, so placement fails.
        if (options.aimNameAt[next] < static_cast<int32_t>(B->names.size())) return false;   // already taken
        while (static_cast<int32_t>(B->names.size()) < options.aimNameAt[next]) {
            // Each gap is a null entry counted in nullNames, keeping BuildNames's final size check
            // (names = index entries + nulls) true.
            B->AddNonEntry(0);
            ++B->nullNames;
        }
        AddAimName(options, aimNames[next]);
    }
    // Reset on every build so that -1 means no late name.
    AimExtras.lateNameIndex = -1;
    // A late index outside 0..3 adds no late name.
    if (options.lateAimName >= 0 && options.lateAimName < 4) {
        AimExtras.lateNameIndex = AddAimName(options, aimNames[options.lateAimName]);
        // Keeps the entry value, since HoldBackLateAimName then zeroes its published slot.
        AimExtras.lateNameEntry = B->names[AimExtras.lateNameIndex];
    }
    return true;
}

// The published count stops before the late name (and the names made after it) until it is released.
void HoldBackLateAimName(uint32_t namesData) {
    // The full size is recorded before the count is cut back.
    AimExtras.fullNameCount = static_cast<int32_t>(B->names.size());
    if (AimExtras.lateNameIndex < 0) return;
    // Entries are 4 bytes apart, so this zeroes the late name's pointer in the published data.
    At<uint32_t>(namesData + 4 * static_cast<uint32_t>(AimExtras.lateNameIndex)) = 0;
    // Every name added after the late one falls outside the count as well. Example: late index
    // 1300 in a 1305-name table publishes 1300.
    At<int32_t>(GNamesCountAddress) = AimExtras.lateNameIndex;
}

namespace {

// Builds the same object graph that BuildAimers builds, owned by the player controller, and
// numbers the sub-objects number + 2; returns 0 when any object could not be made.
uint32_t MakeScenarioAimer(uint32_t cls, int name, int number) {
    const uint32_t aimer = MakeObject(AimerObjectSize, cls, Engine.objects.playerController, name, number);
    const uint32_t limits = MakeObject(0x100, ClassNamed("ZBHijackAimerParameters"), aimer, Name("ZBHijackAimerParameters"), number + 2);
    const uint32_t params = MakeObject(0x100, ClassNamed("ZBAimingParameters"), aimer, Name("ZBAimingParameters"), number + 2);
    const uint32_t inner =
        MakeObject(0x100, ClassNamed("ZBCam_HijackAimerParameters"), params, Name("ZBCam_HijackAimerParameters"), number + 2);
    const uint32_t view = MakeObject(0x100, ClassNamed("ZBCam_HijackAimer"), aimer, Name("ZBCam_HijackAimer"), number + 2);
    // Checked before any field write, so no field is written through a 0 object.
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

}  // namespace

bool BuildAimScenarioObjects() {
    AimScenarioObjects& x = AimExtras;
    const HostObjects& o = Engine.objects;
    // The numbered class reuses the real aimer class's name index with number 1, so the two differ
    // only by number.
    const int zbName = Field<int32_t>(o.aimerClass[0], ObjNameIndex);
    x.numberedClass = MakeObject(0x200, o.classClass, B->packages["ZBGame"], zbName, 1);
    x.numberedUpdate = MakeFunction(x.numberedClass, "Update", true);
    x.numberedAimer = MakeScenarioAimer(x.numberedClass, zbName, 3);
    // A lowercase "update" on the real aimer class, beside the "Update" that BuildMembers makes.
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
    // Only the listed objects are checked; state, phase and step are not.
    return x.numberedAimer && x.caseClassAimer && x.takedownChain4 && x.takedownChain5 && x.caseTakedownFunction;
}

}  // namespace enginedata
}  // namespace standin
