#pragma once
#include <cstddef>

// Writes one object dump to path (created or truncated, text mode); leaves a short result text in
// message ("N objects, Name +XX, Class +XX", or why it failed). True when the tables were read, the
// layout was detected with confidence, and the whole file was written.
bool WriteObjectDump(const wchar_t* path, char* message, size_t capacity);
