// Readers of single INI values. Every call reads IniPath anew through the platform's profile functions,
// so a changed file takes effect at the next read.
#pragma once

// Says in the log when the INI cannot be read at all, so that defaults never come without a word: a path
// too long for the plug-in's buffer, or a file that is there but cannot be opened (held by another
// process, a folder in its place). A missing file stays silent: it simply means the defaults.
void ReportIniAccess();

int ReadInteger(const wchar_t* section, const wchar_t* key, int fallback);
bool ReadSwitch(const wchar_t* section, const wchar_t* key, bool fallback);
double ReadNumber(const wchar_t* section, const wchar_t* key, double fallback, double lowest, double highest);
int ReadKey(const wchar_t* section, const wchar_t* key, int fallback);
