// The one way the dump reads game memory: a copy that turns any fault into a false result.
#pragma once
#include <cstddef>
#include <cstdint>

// Copies length bytes from the host address into destination. False when the address is below
// 0x10000 (refused without touching memory) or when the copy faulted; the destination may then
// hold the bytes copied before the fault, so callers preset it.
bool SafeRead(void* destination, std::uint32_t address, std::size_t length);

// Calls of SafeRead so far in this process (monitor thread; read by benchmarks to count work).
std::uint64_t SafeReadCalls();
