// Plain access to host memory by absolute address, and the few instruction encodings the image needs.
#pragma once
#include <cstdint>
#include <cstring>

#define HOSTCALL __attribute__((thiscall))

namespace standin {

template <class T>
inline T& At(uint32_t address) { return *reinterpret_cast<T*>(static_cast<uintptr_t>(address)); }

template <class T>
inline T& Field(uint32_t object, uint32_t offset) { return At<T>(object + offset); }

template <class T>
inline uint32_t AddressOf(T* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Function pointers are taken as 32-bit addresses for the tables and jmp encodings.
template <class F>
inline uint32_t FunctionAddress(F f) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f)); }

inline void WriteBytes(uint32_t address, const uint8_t* bytes, size_t count) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), bytes, count);
}

// Parses "8B 46 24 ..." (spaces optional between tokens) into bytes; returns the count written,
// or -1 on a malformed text or too small a buffer. "??" tokens are not accepted here.
int ParseHexBytes(const char* text, uint8_t* out, int capacity);

// Writes the encoded bytes of text at address; returns the address after them (0 on a bad text).
uint32_t EmitHex(uint32_t address, const char* text);

// Writes jmp rel32 (5 bytes) / call rel32 at address; returns the address after it.
uint32_t EmitJump(uint32_t address, uint32_t target);
uint32_t EmitCall(uint32_t address, uint32_t target);

// Target of the rel32 jmp or call at address.
uint32_t RelativeTarget(uint32_t address);

}  // namespace standin
