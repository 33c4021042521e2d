// Byte patterns as the signature table writes them: two-character tokens, each two hex digits (either
// case) that must equal the byte at its place, or "??" for any byte. Spaces are skipped anywhere;
// every other character, a tab included, starts a token together with the character after it.
#pragma once

// True when every token of pattern matches the bytes from bytes onwards and there is at least one
// token. The walk stops at the first failure, so no byte past a mismatch is read.
bool PatternMatches(const char* pattern, const unsigned char* bytes);

// The number of tokens of a well-formed pattern (syntax only, no memory read); -1 when malformed.
// An empty pattern gives 0, which PatternMatches rejects.
int PatternTokenCount(const char* pattern);

// The index of the first token that differs from the bytes, or -1 when none does or the pattern is
// malformed. Reads no byte past that token.
int PatternMismatchAt(const char* pattern, const unsigned char* bytes);

struct PatternToken {
    unsigned char value;  // the byte a hex token stands for
    bool any;             // "??": any byte
};

// Decodes a well-formed pattern into tokens (at most capacity of them, no memory read); returns the token
// count as PatternTokenCount does.
int DecodePattern(const char* pattern, PatternToken* tokens, int capacity);
