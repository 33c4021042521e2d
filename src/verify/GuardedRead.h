// The one guarded read of the plug-in: reads of memory that may vanish or change under the reader (the
// engine's name and object tables, a player input the engine may have destroyed). Any exception raised
// inside the guarded work ends that work with false instead of ending the process; nothing raised
// outside it is touched, and nothing stays registered once the work has returned.
#pragma once
#include <cstddef>

// Runs work(context) under a fault guard. True when it ran to the end (its own result is ignored),
// false when an exception was raised inside it. The work must not hold locks, allocate or keep state that
// a fault in the middle would leave half-changed: a fault abandons it at once. Set up once per call, so
// a scan over many entries is cheapest as one guarded run that keeps its position in the context.
using GuardedWork = void (*)(void* context);
bool RunGuarded(GuardedWork work, void* context);

// The first 64 KB are never mapped on Windows: a source below this is refused at once, without a fault.
constexpr std::size_t LowestReadableAddress = 0x10000;

// Copies length bytes under the guard. False when the source lies below LowestReadableAddress or the copy
// faulted; the destination may then hold the bytes copied before the fault.
bool GuardedCopy(void* destination, const void* source, std::size_t length);

// One field of an object that may be gone (null counts as gone); value is left alone when it cannot be read.
template <class T>
bool ReadGuardedField(const void* object, std::size_t offset, T& value) {
    if (object == nullptr) return false;
    return GuardedCopy(&value, static_cast<const unsigned char*>(object) + offset, sizeof value);
}
