#pragma once
#include <cstddef>

// Installs the camera hooks into the verified host; true when the core of the fix is in place.
// Leaves a one-line status text in status.
bool InstallFix(char* status, size_t capacity);
