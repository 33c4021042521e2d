#pragma once
#include <cstddef>

// The longest either list may be: the dump keeps a fixed table of found classes per list.
constexpr std::size_t ClassListCapacity = 64;

// Classes whose class objects, members and default objects the dump shows, in file order.
extern const char* const DumpClassList[];
extern const std::size_t DumpClassCount;
// Classes whose live objects (instances) the dump shows.
extern const char* const InstanceClassList[];
extern const std::size_t InstanceClassCount;
