// The write side of the trace: queued records become CSV lines, one file write per batch.
#include "trace/Trace.h"
#include "shell/ExitText.h"
#include <cstdio>

namespace {

// Moves up to one batch out of the ring and takes the drop count; the caller holds TraceLock.
uint32_t TakeBatchLocked(TraceRecord* ring, uint32_t* dropped) {
    uint32_t moved = 0;
    while (moved < TraceBatchRecords && TraceReadCount != TraceWriteCount) {
        TraceBatch[moved++] = ring[TraceReadCount & TraceSlotMask];
        ++TraceReadCount;
    }
    *dropped = TraceDropCount;
    TraceDropCount = 0;
    TraceDropsInFlight.store(*dropped, std::memory_order_relaxed);
    return moved;
}

// The same under the lock, which covers nothing else. readCount: TraceReadCount after the move.
uint32_t TakeBatch(TraceRecord* ring, uint32_t* dropped, uint32_t* readCount) {
    EnterCriticalSection(&TraceLock);
    const uint32_t moved = TakeBatchLocked(ring, dropped);
    *readCount = TraceReadCount;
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

// Writes one batch's text; a failed or short write stops the file for good (retrying could stall the monitor
// on a broken disk). readCount: TraceReadCount once this text is on disk. True when the whole text was written.
bool WriteText(const char* text, size_t length, uint32_t readCount) {
    DWORD written = 0;
    const BOOL ok = WriteFile(TraceFile, text, static_cast<DWORD>(length), &written, nullptr);
    ++TraceFlushWrites;
    if (!ok || written != length) {
        const DWORD error = ok ? ERROR_HANDLE_DISK_FULL : GetLastError();
        TraceWriteError.store(error != 0 ? error : ERROR_WRITE_FAULT, std::memory_order_relaxed);
        return false;
    }
    TraceCommittedCount.store(readCount, std::memory_order_relaxed);
    TraceDropsInFlight.store(0, std::memory_order_relaxed);
    return true;
}

bool WriteBatch(uint32_t moved, uint32_t dropped, uint32_t readCount) {
    return WriteText(TraceText, FormatBatch(moved, dropped), readCount);
}

bool FileWritable(const TraceRecord* ring) {
    return ring != nullptr && TraceFile != INVALID_HANDLE_VALUE && TraceWriteError.load(std::memory_order_relaxed) == 0;
}

}  // namespace

void TraceFlush() {
    TraceRecord* ring = TraceRing.load(std::memory_order_acquire);
    if (!FileWritable(ring)) return;

    // A bounded pass: with the game pushing as fast as the monitor formats, "until the ring is empty" could
    // keep the monitor here for seconds, away from its keys, diagnostics and milestones. The rest waits for
    // the next pass; a ring that fills meanwhile refuses pushes and counts them.
    for (uint32_t batch = 0; batch < TraceBatchesPerFlush; ++batch) {
        uint32_t dropped = 0, readCount = 0;
        const uint32_t moved = TakeBatch(ring, &dropped, &readCount);
        if (moved == 0 && dropped == 0) return;
        if (!WriteBatch(moved, dropped, readCount)) return;
        // A full batch may have left more behind.
        if (moved < TraceBatchRecords) return;
    }
}

void TraceFinalFlush() {
    TraceRecord* ring = TraceRing.load(std::memory_order_acquire);
    if (!FileWritable(ring)) return;
    // A record line needs the C runtime's float conversion, and its lock may be held by a thread the exit
    // stopped: the last flush writes no records, only one drop line, built from integers, that counts
    // everything pushed since the monitor's last completed write (the batch it took and never wrote
    // included). Written + dropped then still equals pushed.
    const uint32_t inFlight = TraceDropsInFlight.load(std::memory_order_relaxed);
    const uint32_t committed = TraceCommittedCount.load(std::memory_order_relaxed);
    // Never waits: when a stopped thread holds the lock the counters are whole (each is one aligned
    // store), and nobody else runs any more to change them.
    const bool locked = TryEnterCriticalSection(&TraceLock) != 0;
    const uint32_t lost = (TraceWriteCount - committed) + TraceDropCount + inFlight;
    const uint32_t readCount = TraceWriteCount;
    if (locked) {
        TraceReadCount = readCount;
        TraceDropCount = 0;
        LeaveCriticalSection(&TraceLock);
    }
    if (lost == 0) return;
    char line[48];
    ExitText text(line, sizeof line);
    text.Add("#dropped ").Add(lost).Add(" records\r\n");
    WriteText(line, text.Length(), readCount);
}
