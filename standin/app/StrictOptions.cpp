/*
 * Provides per-frame helpers for the strict options: a frame-range test, a frame-time jitter that
 * depends only on the seed and the frame number, and the choice of an extra chase camera on odd
 * frames.
 */
#include "StrictOptions.h"

#include <cstdint>


namespace {

// splitmix64: a fixed, portable sequence, so a seed names the same frame times on every machine.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

bool InStrictRanges(const std::vector<StrictFrameRange>& ranges, long long frame) {
    for (const StrictFrameRange& range : ranges)
        if (frame >= range.first && frame <= range.last) return true;
    return false;
}

double StrictFrameDt(const StrictOptions& options, double dt, long long frame) {
    if (options.dtJitter <= 0.0) return dt;
    const uint64_t bits = Mix(Mix(options.dtJitterSeed) ^ static_cast<uint64_t>(frame));
    // The top 53 bits divided by 2^53 give [0,1), which is stretched to [-1,1). For example,
    // jitter 0.1 with u = 0.5 turns dt 0.02 into 0.021.
    const double u = static_cast<double>(bits >> 11) / 9007199254740992.0 * 2.0 - 1.0;   // -1 .. 1
    return dt * (1.0 + options.dtJitter * u);
}

int StrictExtraCamera(const StrictOptions& options, long long frame) {
    if (options.extraCameras <= 0 || frame % 2 == 0) return -1;
    // With two extra cameras, frames 1, 3 and 5 pick cameras 2, 3 and 2.
    return 2 + static_cast<int>((frame / 2) % options.extraCameras);
}
