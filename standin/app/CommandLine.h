// The stand-in's command line read with the option table (OptionTable.h), and --help made from it.
#pragma once
#include <string>

#include "Options.h"

// Parses argv[1..] with the option table. On error returns false with a one-line message in error; the
// caller exits 2.
bool ParseOptions(int argc, wchar_t** argv, StandinOptions& options, std::string& error);
// The documented command line, as --help prints it: made from the option table.
std::string UsageText();
// Frames the game thread runs, from --frames, --seconds, the mouse script length or the default.
int FramesToRun(const StandinOptions& options, int mouseScriptFrames);
