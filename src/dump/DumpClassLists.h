#pragma once
#include <cstddef>

// Classes whose class objects, members and default objects the dump shows, in file order.
extern const char* const DumpClassList[];
extern const std::size_t DumpClassCount;
// Classes whose live objects (instances) the dump shows.
extern const char* const InstanceClassList[];
extern const std::size_t InstanceClassCount;
