#include <doctest/doctest.h>
#include <windows.h>

#include "verify/PatternMatch.h"

TEST_CASE("pattern walk: tokens, wildcards and malformed text") {
    const unsigned char bytes[] = {0x4A, 0xB0, 0x00, 0xFF, 0x12};

    struct Case {
        const char* name;
        const char* pattern;
        bool matches;  // against bytes
        int tokens;    // PatternTokenCount: -1 for malformed
    };
    // Malformed patterns never match and count -1. Empty or all-space patterns count 0 tokens and
    // still do not match.
    const Case cases[] = {
        {"upper-case hex", "4A B0 00 FF", true, 4},
        {"lower-case hex", "4a b0 00 ff", true, 4},
        {"tokens written without spaces", "4AB000FF12", true, 5},
        {"spaces before, between and after", "  4A   B0  ", true, 2},
        {"wildcard in the middle", "4A ?? 00", true, 3},
        {"wildcard alone", "??", true, 1},
        {"mismatch in the last token", "4A B0 00 FE", false, 4},
        {"mismatch in the first token", "4B B0", false, 2},
        {"lone ? before a hex digit", "4A ?0", false, -1},
        {"? after a hex digit", "4A B?", false, -1},
        {"trailing single character", "4A B", false, -1},
        {"space inside a token", "4 A", false, -1},
        {"tab between tokens", "4A\tB0", false, -1},
        {"non-hex character", "4G", false, -1},
        {"empty pattern", "", false, 0},
        {"only spaces", "   ", false, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(PatternMatches(c.pattern, bytes) == c.matches);
        CHECK(PatternTokenCount(c.pattern) == c.tokens);
    }
}

TEST_CASE("pattern walk: stops at the first failing token without reading further") {
    // The last readable byte sits right before a no-access page: reading one byte too far faults.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const DWORD page = info.dwPageSize;
    // Two committed pages; the second is made no-access, so last, the first page's final byte, is
    // the only readable byte from there on.
    auto* block = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    REQUIRE(block != nullptr);
    DWORD old = 0;
    REQUIRE(VirtualProtect(block + page, page, PAGE_NOACCESS, &old));
    unsigned char* last = block + page - 1;
    *last = 0x11;

    CHECK(PatternMatches("11", last));
    // 0x10 differs from 0x11 at the first token, so the bytes for 22 and 33 must never be read.
    CHECK_FALSE(PatternMatches("10 22 33", last));
    CHECK_FALSE(PatternMatches("11 2", last));  // malformed second token: fails before any read

    VirtualFree(block, 0, MEM_RELEASE);
}
