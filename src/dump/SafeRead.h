// The one way the dump reads game memory: a copy that turns any fault into a false result.
#pragma once
#include <cstddef>
#include <cstdint>

// Copies length bytes from the host address into destination. False when the address is below
// 0x10000 (refused without touching memory) or when the copy faulted; the destination may then
// hold the bytes copied before the fault, so callers preset it.
bool SafeRead(void* destination, std::uint32_t address, std::size_t length);

// One guarded 32-bit read; value keeps the caller's preset when nothing could be read.
inline bool ReadU32(std::uint32_t address, std::uint32_t& value) { return SafeRead(&value, address, sizeof value); }
inline bool ReadI32(std::uint32_t address, std::int32_t& value) { return SafeRead(&value, address, sizeof value); }

// Calls of SafeRead so far in this process (monitor thread; read by benchmarks to count work).
std::uint64_t SafeReadCalls();
