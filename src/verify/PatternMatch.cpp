#include "verify/PatternMatch.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One walk for every use: with bytes null only the syntax is checked. Returns the token count, or -1 at
// the first malformed or mismatching token; mismatchAt (when given) then holds that token's index for a
// mismatch and stays -1 for a malformed pattern. tokens (when given) receives up to capacity tokens.
int WalkPattern(const char* pattern, const unsigned char* bytes, int* mismatchAt = nullptr,
                PatternToken* tokens = nullptr, int capacity = 0) {
    if (mismatchAt != nullptr) *mismatchAt = -1;
    if (pattern == nullptr) return -1;
    int k = 0;
    for (const char* p = pattern; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char first = p[0];
        const char second = p[1];
        if (second == '\0') return -1;
        p += 2;
        if (first == '?' && second == '?') {
            if (k < capacity) tokens[k] = PatternToken{0, true};
            ++k;
            continue;
        }
        const int high = HexDigitValue(first);
        const int low = HexDigitValue(second);
        if (high < 0 || low < 0) return -1;
        const auto value = static_cast<unsigned char>(high * 16 + low);
        if (bytes != nullptr && bytes[k] != value) {
            if (mismatchAt != nullptr) *mismatchAt = k;
            return -1;
        }
        if (k < capacity) tokens[k] = PatternToken{value, false};
        ++k;
    }
    return k;
}

}  // namespace

bool PatternMatches(const char* pattern, const unsigned char* bytes) {
    if (bytes == nullptr) return false;
    return WalkPattern(pattern, bytes) >= 1;
}

int PatternTokenCount(const char* pattern) {
    return WalkPattern(pattern, nullptr);
}

int PatternMismatchAt(const char* pattern, const unsigned char* bytes) {
    if (bytes == nullptr) return -1;
    int at = -1;
    WalkPattern(pattern, bytes, &at);
    return at;
}

int DecodePattern(const char* pattern, PatternToken* tokens, int capacity) {
    return WalkPattern(pattern, nullptr, nullptr, tokens, capacity);
}
