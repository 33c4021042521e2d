#pragma once
#include <cstddef>

// One step of the search for the aiming names in the engine's name table; true when it has news,
// with the text to log in out.
bool FindAimNames(char* out, size_t capacity);
