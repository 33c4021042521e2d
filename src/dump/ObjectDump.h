#pragma once
#include <cstddef>

// Writes one object dump to path; true on success, with a short result text in message.
bool WriteObjectDump(const wchar_t* path, char* message, size_t capacity);
