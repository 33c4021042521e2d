/*
 * Finds the plug-ins and the files beside them. GameFolder picks --game-dir or the executable's
 * folder, and FindGameAsiFiles lists its *.asi files in a loader's order: the folder, each
 * subfolder of scripts, scripts itself, then plugins. PlaceIniNextTo copies the INI next to a
 * plug-in, and LogNextTo names the log beside it. PluginLogPath combines these: it uses
 * --plugin-dir if given, otherwise the --asi list or the files found, and takes the first entry.
 */
#include "PluginFiles.h"

#include <windows.h>

#include <algorithm>

#include "Options.h"
#include "StandinLog.h"

std::wstring FolderOf(const std::wstring& path) {
    // Either separator counts, so "C:\g\a.asi" gives "C:\g" and a bare "a.asi" gives ".".
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    // A zero length means the call failed, and a length equal to the buffer size means the path
    // was cut off; both fall back to ".".
    if (length == 0 || length >= MAX_PATH * 2) return L".";
    return FolderOf(path);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    wchar_t fullA[MAX_PATH * 2] = {}, fullB[MAX_PATH * 2] = {};
    // If either path cannot be resolved, the raw strings are compared without case instead.
    if (!GetFullPathNameW(a.c_str(), MAX_PATH * 2, fullA, nullptr) || !GetFullPathNameW(b.c_str(), MAX_PATH * 2, fullB, nullptr))
        return _wcsicmp(a.c_str(), b.c_str()) == 0;
    return _wcsicmp(fullA, fullB) == 0;
}

namespace {

// The entries of folder matching pattern, files or folders, full paths sorted by name.
std::vector<std::wstring> FolderEntries(const std::wstring& folder, const wchar_t* pattern, bool folders) {
    std::vector<std::wstring> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    // A missing folder ends here with an empty list, so an absent scripts or plugins folder adds
    // nothing.
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::wstring name = found.cFileName;
        // Keeps only entries of the asked kind, and drops "." and "..", which appear when folders
        // are listed.
        if (isFolder != folders || name == L"." || name == L"..") continue;
        entries.push_back(folder + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted by full path, comparing code units, so case affects the order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

void Append(std::vector<std::wstring>& to, const std::vector<std::wstring>& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

std::vector<std::wstring> FindAsiFiles(const std::wstring& folder) { return FolderEntries(folder, L"*.asi", false); }

std::vector<std::wstring> FindGameAsiFiles(const std::wstring& gameFolder) {
    std::vector<std::wstring> files = FindAsiFiles(gameFolder);
    const std::wstring scripts = gameFolder + L"\\scripts";
    // Each subfolder's plug-ins come before those directly in scripts.
    for (const std::wstring& subfolder : FolderEntries(scripts, L"*", true)) Append(files, FindAsiFiles(subfolder));
    Append(files, FindAsiFiles(scripts));
    Append(files, FindAsiFiles(gameFolder + L"\\plugins"));
    return files;
}

std::wstring GameFolder(const StandinOptions& options) { return options.gameDir.empty() ? ExeFolder() : options.gameDir; }

bool PlaceIniNextTo(const std::wstring& iniFile, const std::wstring& asiPath) {
    std::wstring target = FolderOf(asiPath) + L"\\" + PluginIniName;
    // FALSE lets the copy overwrite an INI already at the target.
    if (!CopyFileW(iniFile.c_str(), target.c_str(), FALSE)) {
        Fail("cannot copy %s to %s (%lu)", Utf8(iniFile).c_str(), Utf8(target).c_str(), GetLastError());
        return false;
    }
    Step("ini: copied to %s", Utf8(target).c_str());
    return true;
}

std::wstring LogNextTo(const std::wstring& asiPath) { return FolderOf(asiPath) + L"\\" + PluginLogName; }

std::wstring PluginLogPath(const StandinOptions& options) {
    if (!options.pluginDir.empty()) return options.pluginDir + L"\\" + PluginLogName;
    std::vector<std::wstring> files = options.asiFiles;
    // With no --asi list, the first plug-in found in loader order decides the log; with none
    // found, the log is assumed in the game folder.
    if (files.empty()) files = FindGameAsiFiles(GameFolder(options));
    if (files.empty()) return GameFolder(options) + L"\\" + PluginLogName;
    return LogNextTo(files.front());
}
