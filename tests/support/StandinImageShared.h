// The stand-in image is built once per process; every host test case shares it and leaves it as it
// found it (rows restored, hooks removed, tables restored).
#pragma once
#include <doctest/doctest.h>

#include <cstdint>
#include <string>

#include "HostImage.h"

inline void RequireStandinImage() {
    if (!standin::ImageBuilt()) REQUIRE_MESSAGE(standin::BuildReferenceImage(standin::ImageOptions{}), std::string(standin::LastImageError()));
}

template <class T>
inline T& HostAt(uint32_t address) { return *reinterpret_cast<T*>(static_cast<uintptr_t>(address)); }
