#pragma once
#include <cstdint>

#include "dump/DumpContext.h"

// One block: "LABEL ADDRESS path : class" and the object's first byteCount bytes in rows of 16,
// ending early at the first row that cannot be read.
void DumpObject(DumpContext& context, const char* label, std::uint32_t object, std::uint32_t byteCount);
