#include "DumpOptions.h"

#include <windows.h>

#include "DumpScene.h"
#include "HostImage.h"
#include "Options.h"
#include "Scenario.h"
#include "StandinLog.h"

namespace {

bool AddDumpScene(const std::wstring& text, std::string& scene) {
    standin::DumpSceneOptions unused;
    scene = Narrow(text);
    return standin::DumpSceneOptionsFor(scene, &unused);
}

const std::vector<OptionRow> Rows = {
    {BreakageSection, "--dump-scene", "KIND",
     "replace the engine tables with a scene made for the object dump:\n"
     "realistic, crowded, class-offset, tie, nameless, below-90,\n"
     "missing-class, names-1000, names-1001, names-1999999, names-2000000,\n"
     "objects-999, objects-1000, objects-4000000, objects-4000001,\n"
     "short-slots, large, benchmark",
     [](auto& o, auto& v) { return AddDumpScene(v, o.dump.scene); }},
    {BreakageSection, "--dump-description", "FILE", "write the scene's description (table headers, readable bytes)",
     [](auto& o, auto& v) { o.dump.description = v; return true; }},
};

// Nothing to do without --dump-scene. False with error set when the scene or its description fails.
bool InstallDumpScene(const StandinOptions& options, std::string& error) {
    const DumpOptions& dump = options.dump;
    if (dump.scene.empty()) return true;
    standin::DumpSceneOptions scene;
    standin::DumpSceneOptionsFor(dump.scene, &scene);
    std::string description;
    if (!standin::BuildDumpScene(scene, dump.description.empty() ? nullptr : &description)) {
        error = std::string("--dump-scene ") + dump.scene + ": " + standin::LastImageError();
        return false;
    }
    Step("image: dump scene %s installed", dump.scene.c_str());
    if (!dump.description.empty() && !WriteTextFile(dump.description, description)) {
        error = "--dump-description: the file cannot be written";
        return false;
    }
    return true;
}

}  // namespace

const Scenario DumpScenario = {
    .name = "dump",
    .options = &Rows,
    .setUp = InstallDumpScene,
};
