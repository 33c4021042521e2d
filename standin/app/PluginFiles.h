// Where plug-ins and the files next to them are: the game's folder, the plug-ins a loader finds there and
// in which order, the INI the plug-in reads and the log it writes beside itself, and reading such a file.
// A leaf: it knows paths and files, nothing of loading or of the game.
#pragma once
#include <string>
#include <vector>

struct StandinOptions;

// The names the plug-in gives the files beside itself.
constexpr const wchar_t* PluginIniName = L"orvane-raw-mouse-fix.ini";
constexpr const wchar_t* PluginLogName = L"orvane-raw-mouse-fix.log";

// The folder of a path, without a trailing backslash; "." for a bare name.
std::wstring FolderOf(const std::wstring& path);
// The folder of this executable, without a trailing backslash.
std::wstring ExeFolder();
// Both name the same file (full paths compared without case).
bool SamePath(const std::wstring& a, const std::wstring& b);

// Every "*.asi" in the folder, full paths, sorted by name so runs are repeatable.
std::vector<std::wstring> FindAsiFiles(const std::wstring& folder);
// The plug-ins of a game folder in a loader's order: the folder itself, then each subfolder of
// scripts\ (by name), scripts\ itself, then plugins\.
std::vector<std::wstring> FindGameAsiFiles(const std::wstring& gameFolder);
// The game folder of the run: --game-dir, or the exe's folder.
std::wstring GameFolder(const StandinOptions& options);

// Copies the INI file next to the plug-in under the name the plug-in reads.
bool PlaceIniNextTo(const std::wstring& iniFile, const std::wstring& asiPath);
// The log the plug-in at asiPath writes beside itself.
std::wstring LogNextTo(const std::wstring& asiPath);
// The log of the plug-in the run loads first (in a loader's folder order), or the one in --plugin-dir.
std::wstring PluginLogPath(const StandinOptions& options);

