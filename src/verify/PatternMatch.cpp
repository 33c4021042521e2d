#include "verify/PatternMatch.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One walk for both uses: with bytes null only the syntax is checked. Returns the token count, or -1
// at the first malformed or mismatching token.
int WalkPattern(const char* pattern, const unsigned char* bytes) {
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
            ++k;
            continue;
        }
        const int high = HexDigitValue(first);
        const int low = HexDigitValue(second);
        if (high < 0 || low < 0) return -1;
        if (bytes != nullptr && bytes[k] != static_cast<unsigned char>(high * 16 + low)) return -1;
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
