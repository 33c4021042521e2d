// Readers of single INI values. Every call reads IniPath anew through the platform's profile functions,
// so a changed file takes effect at the next read.
#pragma once

int ReadInteger(const wchar_t* section, const wchar_t* key, int fallback);
bool ReadSwitch(const wchar_t* section, const wchar_t* key, bool fallback);
double ReadNumber(const wchar_t* section, const wchar_t* key, double fallback, double lowest, double highest);
int ReadKey(const wchar_t* section, const wchar_t* key, int fallback);
