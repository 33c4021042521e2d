// Reads of engine memory that may vanish or change under the reader (the name table). A fault inside
// the guarded work ends that work with false instead of ending the process. Monitor thread only: the
// hooks read what the host hands them without a guard.
#pragma once
#include <cstddef>

// Runs work(context) under a fault guard. True when it ran to the end (its own result is ignored),
// false when it faulted on a memory access. The work must not hold locks, allocate or keep state that
// a fault in the middle would leave half-changed: a fault abandons it at once.
using GuardedWork = void (*)(void* context);
bool RunGuarded(GuardedWork work, void* context);
