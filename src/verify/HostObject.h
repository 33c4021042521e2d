// Typed access to a field of a host object the host handed to a hook. No guard: the host passed the
// object in, so it is live for the duration of the call.
#pragma once
#include "verify/HostAddresses.h"

#include <cstdint>

template <typename T>
inline T& HostField(void* object, HostOffset offset) {
    return *reinterpret_cast<T*>(static_cast<uint8_t*>(object) + offset);
}

template <typename T>
inline T HostFieldValue(const void* object, HostOffset offset) {
    return *reinterpret_cast<const T*>(static_cast<const uint8_t*>(object) + offset);
}
