// The byte patterns that identify the reference build: code and tables the fix patches or relies on.
#pragma once
#include <cstddef>
#include <cstdint>

// What a row's bytes are: code, or a virtual-table slot that holds a function's address.
enum class SignatureKind { Code, Slot };

struct SignatureEntry {
    const char* Description;  // logged unchanged next to the row's result
    std::uint32_t Address;    // absolute host address of the first pattern byte
    const char* Pattern;      // two-character tokens: hex byte or "??"; spaces are skipped
    SignatureKind Kind = SignatureKind::Code;  // how a mismatch is explained to the player
};

constexpr std::size_t SignatureCount = 36;
extern const SignatureEntry SignatureTable[SignatureCount];  // checked in this order
