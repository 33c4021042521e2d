// Waiting for a line of the plug-in's log: how the stand-in starts keys or frames once a plug-in that
// started slowly (a loaded machine) is ready for them, instead of at a guessed time.
#pragma once
#include <string>

#include "Options.h"

constexpr int PluginLogWaitLimitMs = 120000;  // how long a wait for a log line lasts at most
constexpr int PluginLogPollMs = 50;           // how often the log is read while waiting

// The log of the plug-in the run loads first (in a loader's folder order): next to it.
std::wstring PluginLogPath(const StandinOptions& options);
// True when the log at path exists and holds text, starting at byte from or later.
bool PluginLogHolds(const std::wstring& path, const std::string& text, size_t from = 0);
// How many bytes the log at path holds now; 0 without a log.
size_t PluginLogSize(const std::wstring& path);
