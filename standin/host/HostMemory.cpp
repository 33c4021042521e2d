/*
 * Writes raw bytes, hex-text byte strings and rel32 jmp/call encodings straight at absolute host
 * addresses, and reads a rel32 target back. Each writer returns the address just past what it
 * wrote, so emissions chain one after another.
 */
#include "HostMemory.h"

namespace standin {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The displacement counts from the end of the 5-byte instruction: at 0x1000 with target 0x1100 it
// is 0x1100 - 0x1005 = 0xFB. For a backward target the unsigned subtraction wraps to the negative
// displacement.
uint32_t EmitRelative(uint32_t address, uint8_t opcode, uint32_t target) {
    uint8_t code[5] = {opcode};
    const uint32_t displacement = target - (address + 5);
    std::memcpy(code + 1, &displacement, 4);
    WriteBytes(address, code, sizeof code);
    return address + 5;
}
}  // namespace

int ParseHexBytes(const char* text, uint8_t* out, int capacity) {
    int count = 0;
    for (const char* p = text; *p;) {
        if (*p == ' ') { ++p; continue; }
        const int high = HexDigit(p[0]);
        // An odd trailing digit makes low -1, so "8B 4" fails instead of reading past the
        // terminator.
        const int low = p[1] ? HexDigit(p[1]) : -1;
        if (high < 0 || low < 0 || count >= capacity) return -1;
        out[count++] = static_cast<uint8_t>(high * 16 + low);
        p += 2;
    }
    return count;
}

uint32_t EmitHex(uint32_t address, const char* text) {
    uint8_t bytes[128];
    const int count = ParseHexBytes(text, bytes, sizeof bytes);
    // Nothing is written when the text is malformed or longer than 128 bytes.
    if (count < 0) return 0;
    WriteBytes(address, bytes, static_cast<size_t>(count));
    return address + static_cast<uint32_t>(count);
}

uint32_t EmitJump(uint32_t address, uint32_t target) { return EmitRelative(address, 0xE9, target); }
uint32_t EmitCall(uint32_t address, uint32_t target) { return EmitRelative(address, 0xE8, target); }

// The inverse of EmitRelative: the end of the 5-byte instruction plus its stored displacement.
uint32_t RelativeTarget(uint32_t address) {
    return address + 5 + At<uint32_t>(address + 1);
}

}  // namespace standin
