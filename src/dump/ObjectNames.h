#pragma once
#include <cstddef>
#include <cstdint>

#include "dump/DumpContext.h"

// At most this many characters are taken from one name entry; a longer name is cut.
constexpr std::size_t NameTextLimit = 256;
// An object's name: the entry's text, "_" and the number (at most ten digits), the final NUL.
constexpr std::size_t ObjectNameCapacity = NameTextLimit + 1 + 10 + 1;
// At most this many outers are shown in a path; a longer (or looping) chain is cut.
constexpr std::size_t OuterLimit = 8;
// A path: the object's name and its outers' names joined by dots, the final NUL.
constexpr std::size_t ObjectPathCapacity = (OuterLimit + 1) * ObjectNameCapacity;

struct ObjectNameText {
    char Text[ObjectNameCapacity];
};
struct ObjectPathText {
    char Text[ObjectPathCapacity];
};

// The object's FName as text: "?" when the FName cannot be read, an empty text (or only the "_N"
// suffix) when its index leads to no readable entry. Uses context.NameOffset.
ObjectNameText ObjectName(const DumpContext& context, std::uint32_t object);

// True when the object's name is exactly text.
bool ObjectNameIs(const DumpContext& context, std::uint32_t object, const char* text);

// "Outer.Outer.Name", the outermost first, at most OuterLimit outers.
ObjectPathText ObjectPath(const DumpContext& context, std::uint32_t object);
