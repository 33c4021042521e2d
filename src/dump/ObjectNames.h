#pragma once
#include <cstdint>
#include <string>

#include "dump/DumpContext.h"

// The object's FName as text: "?" when the FName cannot be read, an empty text (or only the "_N"
// suffix) when its index leads to no readable entry. Uses context.NameOffset.
std::string ObjectName(const DumpContext& context, std::uint32_t object);

// "Outer.Outer.Name", the outermost first, at most eight outers.
std::string ObjectPath(const DumpContext& context, std::uint32_t object);
