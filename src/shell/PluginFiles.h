// The names of the files the plug-in keeps next to itself (in DataFolder), and the one way to build
// their paths.
#pragma once
#include <cstddef>

constexpr const char* IniFileName = "orvane-raw-mouse-fix.ini";
constexpr const char* LogFileName = "orvane-raw-mouse-fix.log";
constexpr const char* TraceFileName = "orvane-trace.csv";
constexpr const char* StartupDumpFileName = "orvane-object-dump.txt";   // the dump timed from start-up
constexpr const char* KeyDumpFileFormat = "orvane-object-dump-%d.txt";  // the dump key's, numbered from 1

// folder + "\" + name (plain ASCII) into out (PathCapacity characters); false and an empty out when it
// does not fit.
bool JoinFileName(wchar_t* out, const wchar_t* folder, const char* name);
