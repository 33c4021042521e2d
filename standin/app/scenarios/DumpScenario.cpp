/*
 * Adds the --dump-scene and --dump-description rows and, as the scenario's set-up step, replaces
 * the engine tables with the named scene once the host image is built and before any plug-in
 * loads. The scene name is checked against the host's scene table while the command line is read
 * and stored in options.dump. InstallDumpScene looks the name up again, builds the scene, and
 * writes the scene's description only when a file was named.
 */
#include "DumpOptions.h"

#include <windows.h>

#include <string>

#include "DumpScene.h"
#include "HostImage.h"
#include "Options.h"
#include "Scenario.h"
#include "StandinLog.h"

namespace {

bool AddDumpScene(const std::wstring& text, std::string& scene) {
    standin::DumpSceneOptions unused;
    scene = Narrow(text);
    // The name counts as valid only if the host's scene table knows it. The options filled here
    // are thrown away, and InstallDumpScene looks them up again.
    return standin::DumpSceneOptionsFor(scene, &unused);
}

constexpr size_t HelpLineWidth = 70;  // the scene names' lines under the --dump-scene row

// The --dump-scene help: the names of the host's scene table, as many to a line as fit.
const char* DumpSceneHelp() {
    static const std::string help = [] {
        std::string text = "replace the engine tables with a scene made for the object dump:";
        std::string line;
        const std::string names = standin::DumpSceneKindList();
        for (size_t start = 0; start < names.size();) {
            size_t end = names.find(", ", start);
            // Each word keeps its trailing comma: for "alpha, beta" the words are "alpha," and
            // "beta", and the next search starts two characters past the comma.
            const std::string word = names.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
            if (!line.empty() && line.size() + 1 + word.size() > HelpLineWidth) {
                text += "\n" + line;
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            start = end == std::string::npos ? names.size() : end + 2;
        }
        return text + "\n" + line;
    }();
    return help.c_str();
}

const std::vector<OptionRow> Rows = {
    {BreakageSection, "--dump-scene", "KIND", DumpSceneHelp(),
     [](auto& o, auto& v) { return AddDumpScene(v, o.dump.scene); }},
    {BreakageSection, "--dump-description", "FILE", "write the scene's description (table headers, readable bytes)",
     [](auto& o, auto& v) { o.dump.description = v; return true; }},
};

// Nothing to do without --dump-scene. False with error set when the scene or its description fails.
bool InstallDumpScene(const StandinOptions& options, std::string& error) {
    const DumpOptions& dump = options.dump;
    if (dump.scene.empty()) return true;
    standin::DumpSceneOptions scene;
    // AddDumpScene already matched this name against the same table when the option was read.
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
