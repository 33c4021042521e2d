// One event of the developer trace: a fixed-size record that a push copies into the ring without
// formatting, so the game thread never pays for text or file work.
#pragma once
#include <cstdint>

constexpr uint32_t TraceValueCount = 8;  // floats per record

struct TraceRecord {
    uint32_t kind;                // what pushed it: 1 axis event, 2 yaw, 3 curve position, 4 input, 5 aiming, 9 marker
    uint32_t a;                   // first tag; meaning depends on kind
    uint32_t b;                   // second tag; often an object's address
    int64_t t;                    // QueryPerformanceCounter value at the push
    float f[TraceValueCount];     // values; the ones a kind does not fill are 0
};
