// Reading a whole text file that another process may keep open (a plug-in's log, its results).
// Self-contained (Windows and the C++ library only): the test loader builds this file too.
#pragma once
#include <string>

// Appends the whole file to text; false when it cannot be opened. Also reads files another process
// keeps open for writing or deletion (a plug-in's log).
bool ReadFileText(const std::wstring& path, std::string& text);
