// Test-only: in an object of its own so that the plug-in, which never calls it, never links it.
#include "trace/Trace.h"
#include "trace/TraceTestHooks.h"

void TraceResetForTests() {
    TraceRecord* ring = TraceRing.exchange(nullptr, std::memory_order_acq_rel);
    if (ring == nullptr) return;
    VirtualFree(ring, 0, MEM_RELEASE);
    DeleteCriticalSection(&TraceLock);
    if (TraceFile != INVALID_HANDLE_VALUE) CloseHandle(TraceFile);
    TraceFile = INVALID_HANDLE_VALUE;
    TraceWriteCount = 0;
    TraceReadCount = 0;
    TraceDropCount = 0;
    TraceStartCounter = 0;
    TraceFrequency = 0;
    TraceFlushWrites = 0;
    TraceCommittedCount.store(0);
    TraceDropsInFlight.store(0);
    TraceWriteError.store(0);
}
