// Trace state, opening and the push side of the ring.
#include "trace/Trace.h"
#include <cstring>

std::atomic<TraceRecord*> TraceRing{nullptr};
uint32_t TraceWriteCount = 0;
uint32_t TraceReadCount = 0;
uint32_t TraceDropCount = 0;
CRITICAL_SECTION TraceLock;
HANDLE TraceFile = INVALID_HANDLE_VALUE;
LONGLONG TraceStartCounter = 0;
LONGLONG TraceFrequency = 0;
uint32_t TraceFlushWrites = 0;
std::atomic<uint32_t> TraceCommittedCount{0};
std::atomic<uint32_t> TraceDropsInFlight{0};
std::atomic<uint32_t> TraceWriteError{0};
TraceRecord* TraceBatch = nullptr;
char* TraceText = nullptr;

namespace {

// Written in one piece so a reader never sees a file with half a header.
constexpr char TraceHeader[] =
    "# OrvaneRawMouseFix dev trace. Columns: t_ms,kind,a,b,f0..f7\r\n"
    "# kind 1 axis event: a=axis offset (0x11c aTurn, 0x128 aLookUp) b=input bools (0x1 gamepad, 0x2 invert Y, "
    "0x4 invert X) | 0x100 taken by the fix f0=delta f1=before f2=after f3=mouse counts (taken events)\r\n"
    "# kind 2 GetTweakYaw: a=chase flags b=camera f0=dt f1=stickX f2=stickY f3=yawIn f4=yawOut "
    "f5=mouse yaw units added f6=mouse X counts f7=tweakPitch\r\n"
    "# kind 3 getNewCurvePosition: a=chase flags b=camera f0=stickY f1=posIn f2=dt f3=posOut "
    "f4=curveSpeedInternal f5=mouse curve added f6=mouse Y counts f7=sinceY\r\n"
    "# kind 4 input at camera update: b=input bools f0=aTurn f1=aLookUp f2=rightStickRawX f3=rightStickRawY\r\n"
    "# kind 9 marker: a=code (1 = marker key, 100+N = object dump N, 200 = fix off, 201 = fix on)\r\n";

constexpr SIZE_T TraceRingBytes = sizeof(TraceRecord) * TraceRingRecords;
constexpr SIZE_T TraceBatchBytes = sizeof(TraceRecord) * TraceBatchRecords;
// Ring, batch and text share one region committed on demand: a plug-in that never traces carries
// no 1.3 MB of static buffers.
constexpr SIZE_T TraceRegionBytes = TraceRingBytes + TraceBatchBytes + TraceTextBytes;

}  // namespace

bool TraceOpen(const wchar_t* path) {
    if (TraceRing.load(std::memory_order_acquire) != nullptr) return true;
    if (path == nullptr) return false;

    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, TraceHeader, sizeof(TraceHeader) - 1, &written, nullptr);

    InitializeCriticalSection(&TraceLock);
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    TraceFrequency = value.QuadPart;
    QueryPerformanceCounter(&value);
    TraceStartCounter = value.QuadPart;

    void* ring = VirtualAlloc(nullptr, TraceRegionBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (ring == nullptr) {
        // Nobody can have entered the lock: it is only reachable through a published ring. Undoing
        // both keeps a later attempt from initialising a live lock or leaking the handle.
        DeleteCriticalSection(&TraceLock);
        CloseHandle(file);
        return false;
    }
    TraceFile = file;
    TraceBatch = reinterpret_cast<TraceRecord*>(static_cast<char*>(ring) + TraceRingBytes);
    TraceText = static_cast<char*>(ring) + TraceRingBytes + TraceBatchBytes;

    // A thread that sees the ring must also see the lock, the counters and the time base.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    TraceRing.store(static_cast<TraceRecord*>(ring), std::memory_order_release);
    return true;
}

void TracePush(uint32_t kind, uint32_t a, uint32_t b, const float* values) {
    TraceRecord* ring = TraceRing.load(std::memory_order_acquire);
    if (ring == nullptr) return;

    // Everything but the slot store happens outside the lock, so the game thread holds it only briefly.
    TraceRecord record;
    record.kind = kind;
    record.a = a;
    record.b = b;
    if (values != nullptr) {
        std::memcpy(record.f, values, sizeof(record.f));
    } else {
        std::memset(record.f, 0, sizeof(record.f));
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    record.t = now.QuadPart;

    EnterCriticalSection(&TraceLock);
    // Unsigned difference: stays right when the write counter has wrapped and the read counter not yet.
    if (TraceWriteCount - TraceReadCount >= TraceRingRecords) {
        ++TraceDropCount;
    } else {
        ring[TraceWriteCount & TraceSlotMask] = record;
        ++TraceWriteCount;
    }
    LeaveCriticalSection(&TraceLock);
}

void TraceMarker(uint32_t code) {
    TracePush(TraceMarkerKind, code, 0, nullptr);
}
