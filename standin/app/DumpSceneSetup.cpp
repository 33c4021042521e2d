/*
 * Installs the object-dump scene named by --dump-scene and, when --dump-description names a file,
 * writes the scene's description there. Each failure leaves an error naming the option at fault
 * and returns false.
 */
#include "DumpSceneSetup.h"

#include <windows.h>

#include "DumpScene.h"
#include "HostImage.h"
#include "StandinLog.h"

namespace {

// Creates or truncates the file with no sharing. It returns true only when every byte was written
// and the handle closed.
bool WriteDescription(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    return CloseHandle(file) && ok;
}

}  // namespace

bool InstallDumpScene(const StandinOptions& options, std::string& error) {
    if (options.dumpScene.empty()) return true;
    standin::DumpSceneOptions scene;
    standin::DumpSceneOptionsFor(options.dumpScene, &scene);
    std::string description;
    // A description is built only when a file for it was named; otherwise a null pointer tells the
    // builder to skip it.
    if (!standin::BuildDumpScene(scene, options.dumpDescription.empty() ? nullptr : &description)) {
        error = std::string("--dump-scene ") + options.dumpScene + ": " + standin::LastImageError();
        return false;
    }
    Step("image: dump scene %s installed", options.dumpScene.c_str());
    if (!options.dumpDescription.empty() && !WriteDescription(options.dumpDescription, description)) {
        error = "--dump-description: the file cannot be written";
        return false;
    }
    return true;
}
