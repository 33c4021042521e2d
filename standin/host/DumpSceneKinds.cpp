// The named dump scenes, one row each. The command line's --dump-scene values and its --help, and the
// stress harness's scene list (scripts/stress.sh reads the names of this table, leaving out the heavy
// ones) all come from this table.
#include <string>

#include "DumpScene.h"

namespace standin {

namespace {

// One named scene: shape edits options that start from the defaults, so each row states only how
// its scene differs from the default scene.
struct SceneKind {
    const char* name;
    void (*shape)(DumpSceneOptions& o);
    bool heavy;   // too large for a stress round
};
// Rows are searched in order and the first matching name wins, and the same order gives the list
// text. The objects-4000000 row also lowers paddingObjects to 300, and the short-slot rows make
// only the real slots readable, whatever count the header claims.
const SceneKind SceneKinds[] = {
    {"realistic", [](DumpSceneOptions&) {}, false},
    {"crowded", [](DumpSceneOptions& o) { o.extraInstances = 450; }, false},
    {"class-offset", [](DumpSceneOptions& o) { o.classOffset = 0x44; }, false},
    {"tie", [](DumpSceneOptions& o) { o.classCopyOffset = 0x3C; }, false},
    {"nameless", [](DumpSceneOptions& o) { o.nameless = true; }, false},
    {"below-90", [](DumpSceneOptions& o) { o.metaClassName = "MetaClass"; }, false},
    {"missing-class", [](DumpSceneOptions& o) { o.missingClass = "QRMaths"; }, false},
    {"filler", [](DumpSceneOptions& o) { o.realisticFiller = true; }, false},
    {"names-1000", [](DumpSceneOptions& o) { o.claimedNames = 1000; }, false},
    {"names-1001", [](DumpSceneOptions& o) { o.claimedNames = 1001; }, false},
    {"names-1999999", [](DumpSceneOptions& o) { o.claimedNames = 1999999; }, false},
    {"names-2000000", [](DumpSceneOptions& o) { o.claimedNames = 2000000; }, false},
    {"objects-999", [](DumpSceneOptions& o) { o.claimedSlots = 999; }, false},
    {"objects-1000", [](DumpSceneOptions& o) { o.claimedSlots = 1000; }, false},
    {"objects-4000000", [](DumpSceneOptions& o) { o.claimedSlots = 4000000; o.paddingObjects = 300; }, false},
    {"objects-4000001", [](DumpSceneOptions& o) { o.claimedSlots = 4000001; o.shortSlotArray = true; }, false},
    {"short-slots", [](DumpSceneOptions& o) { o.claimedSlots = 200000; o.shortSlotArray = true; }, false},
    {"large", [](DumpSceneOptions& o) { o.paddingObjects = 25000; o.damaged = false; }, true},
    {"benchmark", [](DumpSceneOptions& o) { o.paddingObjects = 300000; o.damaged = false; }, true},
};

}  // namespace

bool DumpSceneOptionsFor(const std::string& kind, DumpSceneOptions* options) {
    for (const SceneKind& scene : SceneKinds) {
        if (kind != scene.name) continue;
        *options = DumpSceneOptions{};
        // The shape runs on freshly reset defaults, so options from an earlier call never carry
        // over into this scene.
        scene.shape(*options);
        return true;
    }
    *options = DumpSceneOptions{};
    // An unknown name still leaves the options at the defaults, so a caller that ignores the false
    // result gets the realistic scene.
    return false;
}

const char* DumpSceneKindList() {
    // Built once, on the first call, and kept for the program's life, so the returned pointer
    // stays valid after the function returns.
    static const std::string list = [] {
        std::string text;
        // A separator goes before every name but the first: the first two rows give "realistic,
        // crowded".
        for (const SceneKind& scene : SceneKinds) text += (text.empty() ? "" : ", ") + std::string(scene.name);
        return text;
    }();
    return list.c_str();
}

}  // namespace standin
