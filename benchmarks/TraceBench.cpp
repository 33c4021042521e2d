// Cost of the trace on the game thread and on the monitor thread. Under emulation absolute times
// mean little, so every figure is also given against one QueryPerformanceCounter call timed in the
// same run, or as counts of writes and bytes.
#include <windows.h>
#include <cstdio>
#include <string>
#include "trace/Trace.h"
#include "trace/TraceTestHooks.h"

namespace {

constexpr int Rounds = 5;                 // best of: other processes disturb single runs
constexpr uint32_t CounterCalls = 200000; // QueryPerformanceCounter calls per round
constexpr uint32_t Pushes = 60000;        // pushes per round, fewer than the ring holds

LONGLONG Now() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

double Microseconds(LONGLONG ticks, LONGLONG frequency) {
    return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency);
}

double Best(double current, double candidate) { return candidate < current ? candidate : current; }

LONGLONG FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void FillRing(uint32_t count) {
    const float values[8] = {1.5f, -2.25f, 3.0f, 1000.125f, 0.001f, 65536.0f, 12.0f, -7.5f};
    for (uint32_t i = 0; i < count; ++i) TracePush(2, i & 7, 0x1A2B3C40 + i, values);
}

}  // namespace

// One flush writes at most a few batches: the monitor's passes until the ring is empty.
void FlushAll() {
    do {
        TraceFlush();
    } while (TraceReadCount != TraceWriteCount);
}

int main() {
    wchar_t folder[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) {
        std::printf("trace_bench: no temp folder\n");
        return 1;
    }
    const std::wstring path = std::wstring(folder) + L"orvane-trace-bench.csv";
    if (!TraceOpen(path.c_str())) {
        std::printf("trace_bench: could not open the trace file\n");
        return 1;
    }
    LARGE_INTEGER frequencyValue;
    QueryPerformanceFrequency(&frequencyValue);
    const LONGLONG frequency = frequencyValue.QuadPart;

    double counterUs = 1e300, pushUs = 1e300, refusedUs = 1e300;
    volatile LONGLONG sink = 0;
    for (int round = 0; round < Rounds; ++round) {
        LONGLONG start = Now();
        for (uint32_t i = 0; i < CounterCalls; ++i) sink = sink + Now();
        counterUs = Best(counterUs, Microseconds(Now() - start, frequency) / CounterCalls);

        start = Now();
        FillRing(Pushes);
        pushUs = Best(pushUs, Microseconds(Now() - start, frequency) / Pushes);
        FlushAll();

        // The refused path: what a hook pays while the monitor has fallen behind.
        FillRing(TraceRingRecords);
        start = Now();
        FillRing(Pushes);
        refusedUs = Best(refusedUs, Microseconds(Now() - start, frequency) / Pushes);
        FlushAll();
    }

    FillRing(TraceRingRecords);
    const uint32_t writesBefore = TraceFlushWrites;
    const LONGLONG bytesBefore = FileBytes(path);
    LONGLONG start = Now();
    FlushAll();
    const double flushUs = Microseconds(Now() - start, frequency);
    const uint32_t flushWrites = TraceFlushWrites - writesBefore;
    const LONGLONG flushBytes = FileBytes(path) - bytesBefore;

    std::printf("trace_bench (best of %d rounds; times are emulated, compare the ratios)\n", Rounds);
    std::printf("  QueryPerformanceCounter call:   %10.3f us\n", counterUs);
    std::printf("  TracePush, kept:                %10.3f us  = %6.2f counter calls\n", pushUs,
                pushUs / counterUs);
    std::printf("  TracePush, refused (ring full): %10.3f us  = %6.2f counter calls\n", refusedUs,
                refusedUs / counterUs);
    std::printf("  TraceFlush of a full ring:      %u records in one call, %u writes, %lld bytes\n",
                TraceRingRecords, flushWrites, static_cast<long long>(flushBytes));
    std::printf("                                  %10.1f ms total, %.3f us = %.2f counter calls per record\n",
                flushUs / 1000.0, flushUs / TraceRingRecords, flushUs / TraceRingRecords / counterUs);
    std::printf("  records left queued: %u, dropped: %u\n", TraceWriteCount - TraceReadCount, TraceDropCount);

    TraceResetForTests();
    DeleteFileW(path.c_str());
    return sink == 42 ? 2 : 0;
}
