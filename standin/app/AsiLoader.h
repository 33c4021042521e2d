// Loads plug-ins the way an ASI loader does: LoadLibraryW, then the optional InitializeASI export.
#pragma once
#include <string>
#include <vector>

// The folder of this executable, without a trailing backslash.
std::wstring ExeFolder();
// Every "*.asi" in the folder, full paths, sorted by name so runs are repeatable.
std::vector<std::wstring> FindAsiFiles(const std::wstring& folder);
// The plug-ins of a game folder in a loader's order: the folder itself, then each subfolder of
// scripts\ (by name), scripts\ itself, then plugins\.
std::vector<std::wstring> FindGameAsiFiles(const std::wstring& gameFolder);
// Both name the same file (full paths compared without case).
bool SamePath(const std::wstring& a, const std::wstring& b);
// Copies the INI file next to the plug-in under the name the plug-in reads.
bool PlaceIniNextTo(const std::wstring& iniFile, const std::wstring& asiPath);
// Main thread: every plug-in (*.asi) in folder that another loader loaded into this process and that is
// not watched yet gets what the stand-in's own loading gives a plug-in (game clock, tones, key guard).
void AdoptPluginsIn(const std::wstring& folder);
// Loads one plug-in and calls its InitializeASI initializeCalls times (when it exports one), with the
// plug-in's folder as the current folder meanwhile. Returns false when LoadLibraryW failed.
bool LoadAsi(const std::wstring& asiPath, int initializeCalls);
