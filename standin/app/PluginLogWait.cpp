#include "PluginLogWait.h"

#include "AsiLoader.h"
#include "MouseScript.h"

std::wstring PluginLogPath(const StandinOptions& options) {
    if (!options.pluginDir.empty()) return options.pluginDir + L"\\orvane-raw-mouse-fix.log";
    std::wstring folder = options.gameDir.empty() ? ExeFolder() : options.gameDir;
    std::vector<std::wstring> files = options.asiFiles;
    if (files.empty()) files = FindGameAsiFiles(folder);
    if (!files.empty()) {
        const std::wstring& asi = files.front();
        const size_t cut = asi.find_last_of(L"\\/");
        folder = cut == std::wstring::npos ? L"." : asi.substr(0, cut);
    }
    return folder + L"\\orvane-raw-mouse-fix.log";
}

bool PluginLogHolds(const std::wstring& path, const std::string& text, size_t from) {
    std::string log;
    return ReadFileText(path, log) && from <= log.size() && log.find(text, from) != std::string::npos;
}

size_t PluginLogSize(const std::wstring& path) {
    std::string log;
    return ReadFileText(path, log) ? log.size() : 0;
}
