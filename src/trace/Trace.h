// The developer trace: hooks and the monitor push fixed-size records into a ring under a short lock;
// the monitor alone turns them into CSV lines and writes them to the trace file.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "trace/TraceRecord.h"

constexpr uint32_t TraceRingRecords = 65536;    // slots in the ring; a counter's low 16 bits pick the slot
constexpr uint32_t TraceSlotMask = 0xFFFF;      // TraceRingRecords - 1
constexpr uint32_t TraceBatchRecords = 4096;    // records turned into text per file write
constexpr uint32_t TraceBatchesPerFlush = 1;    // file writes one TraceFlush makes at most
constexpr size_t TraceTextBytes = 1048576;      // text buffer of one batch; 4096 lines always fit
constexpr uint32_t TraceMarkerKind = 9;         // kind of the records TraceMarker pushes

extern std::atomic<TraceRecord*> TraceRing;     // null until TraceOpen succeeds; stored after a full barrier
extern uint32_t TraceWriteCount;                // records pushed, wraps at 2^32; under TraceLock
extern uint32_t TraceReadCount;                 // records taken by TraceFlush, wraps at 2^32; under TraceLock
extern uint32_t TraceDropCount;                 // pushes refused since the last flush; under TraceLock
extern CRITICAL_SECTION TraceLock;              // guards the counters and the ring's slots; set up by TraceOpen
extern HANDLE TraceFile;                        // the CSV file, INVALID_HANDLE_VALUE until opened; never closed
extern LONGLONG TraceStartCounter;              // performance counter at TraceOpen: zero of the t_ms column
extern LONGLONG TraceFrequency;                 // performance-counter ticks per second, read by TraceOpen
extern TraceRecord* TraceBatch;                 // records moved out of the ring; set by TraceOpen; monitor only
extern char* TraceText;                         // text of one batch, TraceTextBytes; set by TraceOpen; monitor only
extern uint32_t TraceFlushWrites;               // WriteFile calls made by TraceFlush; monitor thread only
// What the monitor took out of the ring but has not yet written: TraceReadCount as of its last completed write,
// and the drop count it took with the batch in hand. Writer TraceFlush; read by the final flush at detach, when
// the monitor may have been ended in the middle of a batch.
extern std::atomic<uint32_t> TraceCommittedCount;
extern std::atomic<uint32_t> TraceDropsInFlight;
extern std::atomic<uint32_t> TraceWriteError;   // 0, or the error of the write that stopped the trace's file

// Creates (truncates) the trace file at path, writes its header and starts recording. True when the
// trace is active after the call; a second call after success changes nothing and returns true.
bool TraceOpen(const wchar_t* path);

// True while recording. Hooks ask this before gathering a record's values.
inline bool TraceIsActive() { return TraceRing.load(std::memory_order_acquire) != nullptr; }

// Appends one record (values: eight floats; null means all 0). Refused and counted when the ring is
// full. Safe from any thread; allocates nothing and does no I/O.
void TracePush(uint32_t kind, uint32_t a, uint32_t b, const float* values);

// Appends a kind-9 record with a = code, b = 0 and all values 0.
void TraceMarker(uint32_t code);

// Writes queued records to the file, 4096 per write and one write per call (the rest waits for
// the next call), with a drop line ahead of a batch when pushes were refused since the last one. Monitor
// thread only; does nothing while the trace is off. A write that fails or comes up short stops the file:
// TraceWriteError says why, and later calls write nothing.
void TraceFlush();

// The last flush, at detach: one drop line that counts every record pushed since the monitor's last completed
// write (queued, refused, or in a batch it took and never wrote). It formats no record, since a float's text
// needs the C runtime's conversion lock, and never waits for TraceLock, since a thread the process's end
// stopped may hold either. Afterwards written + dropped equals pushed.
void TraceFinalFlush();
