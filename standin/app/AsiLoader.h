// Loads plug-ins the way an ASI loader does: LoadLibraryW, then the optional InitializeASI export.
#pragma once
#include <string>
#include <vector>

// The folder of this executable, without a trailing backslash.
std::wstring ExeFolder();
// Every "*.asi" in the folder, full paths, sorted by name so runs are repeatable.
std::vector<std::wstring> FindAsiFiles(const std::wstring& folder);
// Copies the INI file next to the plug-in under the name the plug-in reads.
bool PlaceIniNextTo(const std::wstring& iniFile, const std::wstring& asiPath);
// Loads one plug-in and calls its InitializeASI initializeCalls times (when it exports one).
// Returns false when LoadLibraryW failed.
bool LoadAsi(const std::wstring& asiPath, int initializeCalls);
