// --dump-scene / --dump-description: engine tables made for the object dump, installed after the
// image is built and before any plug-in loads.
#pragma once
#include <string>

#include "Options.h"

// Nothing to do without --dump-scene. False with error set when the scene or its description fails.
bool InstallDumpScene(const StandinOptions& options, std::string& error);
