// The byte patterns that identify the reference build: code and tables the fix patches or relies on.
#pragma once
#include <cstddef>
#include <cstdint>

struct SignatureEntry {
    const char* Description;  // logged unchanged next to the row's result
    std::uint32_t Address;    // absolute host address of the first pattern byte
    const char* Pattern;      // two-character tokens: hex byte or "??"; spaces are skipped
};

constexpr std::size_t SignatureCount = 36;
extern const SignatureEntry SignatureTable[SignatureCount];  // checked in this order
