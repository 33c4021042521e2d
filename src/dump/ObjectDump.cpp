#include "dump/ObjectDump.h"

#include <cstdio>

bool WriteObjectDump(const wchar_t* path, char* message, size_t capacity) {
    snprintf(message, capacity, "the object dump is not part of this build");
    return false;
}
