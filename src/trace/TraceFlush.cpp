// The write side of the trace: queued records become CSV lines, one file write per batch.
#include "trace/Trace.h"
#include <cstdio>

namespace {

// Moves up to one batch out of the ring and takes the drop count; the lock covers nothing else.
uint32_t TakeBatch(TraceRecord* ring, uint32_t* dropped) {
    uint32_t moved = 0;
    EnterCriticalSection(&TraceLock);
    while (moved < TraceBatchRecords && TraceReadCount != TraceWriteCount) {
        TraceBatch[moved++] = ring[TraceReadCount & TraceSlotMask];
        ++TraceReadCount;
    }
    *dropped = TraceDropCount;
    TraceDropCount = 0;
    LeaveCriticalSection(&TraceLock);
    return moved;
}

// Appends one formatted line at *used; a line that does not fit is cut and ends the batch's text.
bool AppendLine(size_t* used, int length) {
    if (length < 0) return false;
    size_t room = TraceTextBytes - *used;
    if (static_cast<size_t>(length) >= room) {
        *used = TraceTextBytes - 1;
        return false;
    }
    *used += static_cast<size_t>(length);
    return true;
}

size_t FormatBatch(uint32_t moved, uint32_t dropped) {
    size_t used = 0;
    if (dropped != 0) {
        int length = std::snprintf(TraceText, TraceTextBytes, "#dropped %u records\r\n", dropped);
        if (!AppendLine(&used, length)) return used;
    }
    const double frequency = TraceFrequency > 0 ? static_cast<double>(TraceFrequency) : 1.0;
    for (uint32_t i = 0; i < moved; ++i) {
        const TraceRecord& r = TraceBatch[i];
        const double milliseconds = static_cast<double>(r.t - TraceStartCounter) * 1000.0 / frequency;
        int length = std::snprintf(TraceText + used, TraceTextBytes - used,
                                   "%.3f,%u,%#x,%#x,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g,%.6g\r\n", milliseconds,
                                   r.kind, r.a, r.b, r.f[0], r.f[1], r.f[2], r.f[3], r.f[4], r.f[5], r.f[6],
                                   r.f[7]);
        if (!AppendLine(&used, length)) break;
    }
    return used;
}

}  // namespace

void TraceFlush() {
    TraceRecord* ring = TraceRing.load(std::memory_order_acquire);
    if (ring == nullptr || TraceFile == INVALID_HANDLE_VALUE) return;

    // A bounded pass: with the game pushing as fast as the monitor formats, "until the ring is empty" could
    // keep the monitor here for seconds, away from its keys, diagnostics and milestones. The rest waits for
    // the next pass; a ring that fills meanwhile refuses pushes and counts them.
    for (uint32_t batch = 0; batch < TraceBatchesPerFlush; ++batch) {
        uint32_t dropped = 0;
        const uint32_t moved = TakeBatch(ring, &dropped);
        if (moved == 0 && dropped == 0) return;

        const size_t used = FormatBatch(moved, dropped);
        DWORD written = 0;
        // A failed write loses this batch; retrying could stall the monitor on a broken disk.
        WriteFile(TraceFile, TraceText, static_cast<DWORD>(used), &written, nullptr);
        ++TraceFlushWrites;

        // A full batch may have left more behind.
        if (moved < TraceBatchRecords) return;
    }
}
