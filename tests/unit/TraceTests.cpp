// The developer trace: file header, line formats, batching, drops and counter wrap-around.
// The trace is process-wide, so every case opens it afresh and resets it when done.
#include <doctest/doctest.h>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "trace/Trace.h"
#include "trace/TraceTestHooks.h"

#include "TestSupport.h"
#include "TraceCsv.h"

namespace {

const char* const ExpectedHeader[] = {
    "# OrvaneRawMouseFix dev trace. Columns: t_ms,kind,a,b,f0..f7",
    "# kind 1 axis event: a=axis offset (0x11c aTurn, 0x128 aLookUp) b=input bools (0x1 gamepad, 0x2 invert Y, "
    "0x4 invert X) | 0x100 taken by the fix f0=delta f1=before f2=after f3=mouse counts (taken events)",
    "# kind 2 GetTweakYaw: a=chase flags b=camera f0=dt f1=stickX f2=stickY f3=yawIn f4=yawOut "
    "f5=mouse yaw units added f6=mouse X counts f7=tweakPitch",
    "# kind 3 getNewCurvePosition: a=chase flags b=camera f0=stickY f1=posIn f2=dt f3=posOut "
    "f4=curveSpeedInternal f5=mouse curve added f6=mouse Y counts f7=sinceY",
    "# kind 4 input at camera update: b=input bools f0=aTurn f1=aLookUp f2=rightStickRawX f3=rightStickRawY",
    "# kind 9 marker: a=code (1 = marker key, 100+N = object dump N, 200 = fix off, 201 = fix on)",
};
constexpr size_t HeaderLines = sizeof(ExpectedHeader) / sizeof(ExpectedHeader[0]);

std::wstring TempTracePath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, folder);
    REQUIRE(length > 0);
    REQUIRE(length < MAX_PATH);
    return std::wstring(folder) + name;
}

// The whole file; the support reader shares writing, as the trace keeps its handle open for writing.
std::string ReadWholeFile(const std::wstring& path) {
    std::string text;
    REQUIRE(::ReadWholeFile(path, text));
    return text;
}

// Splits on CR LF; every line must end with CR LF (a bare LF or a cut last line fails the check).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            FAIL_CHECK("line without CR LF at byte " << start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        if (lines.back().find('\n') != std::string::npos) FAIL_CHECK("bare LF in: " << lines.back());
        start = end + 2;
    }
    return lines;
}

// Record lines after the header, with the t_ms column cut off.
std::vector<std::string> BodyWithoutTime(const std::wstring& path) {
    std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
    REQUIRE(lines.size() >= HeaderLines);
    std::vector<std::string> body;
    for (size_t i = HeaderLines; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line[0] == '#') {
            body.push_back(line);
            continue;
        }
        std::string time, rest;
        const bool split = SplitTraceTime(line, time, rest);
        if (!split) FAIL_CHECK("record line without columns: " << line);
        body.push_back(split ? rest : line);
    }
    return body;
}

std::string SequenceLine(uint32_t sequence) {
    char line[64];
    std::snprintf(line, sizeof(line), "1,%#x,0,%u,0,0,0,0,0,0,0", sequence, sequence & 0xFFFF);
    return line;
}

// Each record carries its number in a and its low bits in f0, so lost, repeated or reordered
// records show up as a mismatch at a known line.
void PushSequence(uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        float values[8] = {static_cast<float>((first + i) & 0xFFFF), 0, 0, 0, 0, 0, 0, 0};
        TracePush(1, first + i, 0, values);
    }
}

void CheckSequence(const std::vector<std::string>& body, size_t from, uint32_t first, uint32_t count) {
    REQUIRE(body.size() >= from + count);
    for (uint32_t i = 0; i < count; ++i) {
        if (body[from + i] != SequenceLine(first + i)) {
            FAIL_CHECK("record " << i << ": got '" << body[from + i] << "' expected '" << SequenceLine(first + i)
                                 << "'");
            return;
        }
    }
}

// One open trace per case; the reset lets one process run every case.
struct OpenTrace {
    std::wstring path;
    explicit OpenTrace(const wchar_t* name = L"orvane-trace-unit.csv") : path(TempTracePath(name)) {
        TraceResetForTests();
        REQUIRE(TraceOpen(path.c_str()));
    }
    ~OpenTrace() {
        TraceResetForTests();
        DeleteFileW(path.c_str());
    }
};

// Flushes as the monitor's passes would until every record and drop count is written; returns the passes.
int FlushAll() {
    int passes = 0;
    do {
        TraceFlush();
        ++passes;
    } while ((TraceReadCount != TraceWriteCount || TraceDropCount != 0) && passes < 1000);
    return passes;
}

double CounterMilliseconds(LONGLONG counter) {
    return static_cast<double>(counter - TraceStartCounter) * 1000.0 / static_cast<double>(TraceFrequency);
}

}  // namespace

TEST_CASE("Trace: open truncates the file and writes exactly the six header lines") {
    std::wstring path = TempTracePath(L"orvane-trace-header.csv");
    {
        HANDLE stale = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
        REQUIRE(stale != INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(stale, "left over from an earlier run\r\n", 31, &written, nullptr);
        CloseHandle(stale);
    }
    TraceResetForTests();
    CHECK_FALSE(TraceIsActive());
    REQUIRE(TraceOpen(path.c_str()));
    CHECK(TraceIsActive());

    std::string expected;
    for (const char* line : ExpectedHeader) expected += std::string(line) + "\r\n";
    CHECK(ReadWholeFile(path) == expected);

    TraceResetForTests();
    DeleteFileW(path.c_str());
}

TEST_CASE("Trace: record lines print tags as C hex and values with six significant digits") {
    OpenTrace trace;
    struct Case {
        uint32_t kind, a, b;
        float values[8];
        const char* expected;  // the line without its t_ms column
    };
    const Case cases[] = {
        {1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, "1,0,0,0,0,0,0,0,0,0,0"},
        {1, 0x11C, 0x105, {-1.5f, 2.0f, 2.0f, -3.0f, 0, 0, 0, 0}, "1,0x11c,0x105,-1.5,2,2,-3,0,0,0,0"},
        {2, 0xFFFFFFFF, 0xDEADBEEF, {3.14159274f, 123456789.0f, 1e-7f, -0.5f, 65535.0f, 1234567.0f, 0.1f, -0.0f},
         "2,0xffffffff,0xdeadbeef,3.14159,1.23457e+08,1e-07,-0.5,65535,1.23457e+06,0.1,-0"},
        {5, 0xB, 0x1, {0, 0, 0, 0, 0, 0, 0, 7.25f}, "5,0xb,0x1,0,0,0,0,0,0,0,7.25"},
    };
    for (const Case& c : cases) TracePush(c.kind, c.a, c.b, c.values);
    TraceMarker(201);
    TracePush(4, 0, 7, nullptr);  // a missing value array counts as all zero
    TraceFlush();

    std::vector<std::string> body = BodyWithoutTime(trace.path);
    REQUIRE(body.size() == 6);
    for (size_t i = 0; i < 4; ++i) CHECK(body[i] == cases[i].expected);
    CHECK(body[4] == "9,0xc9,0,0,0,0,0,0,0,0,0");
    CHECK(body[5] == "4,0,0x7,0,0,0,0,0,0,0,0");
}

TEST_CASE("Trace: t_ms is the push time in milliseconds since open, three decimals") {
    OpenTrace trace;
    LARGE_INTEGER before, between, after;
    QueryPerformanceCounter(&before);
    TraceMarker(1);
    QueryPerformanceCounter(&between);
    Sleep(30);
    TraceMarker(1);
    QueryPerformanceCounter(&after);
    TraceFlush();

    std::vector<std::string> lines = SplitLines(ReadWholeFile(trace.path));
    REQUIRE(lines.size() == HeaderLines + 2);
    double stamps[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& line = lines[HeaderLines + i];
        std::string time, rest;
        REQUIRE(SplitTraceTime(line, time, rest));
        const size_t dot = time.find('.');
        REQUIRE(dot != std::string::npos);
        CHECK(time.size() - dot == 4);  // exactly three decimals
        stamps[i] = std::atof(time.c_str());
    }
    // The printed value is rounded to 0.001 ms.
    CHECK(stamps[0] >= CounterMilliseconds(before.QuadPart) - 0.0005);
    CHECK(stamps[0] <= CounterMilliseconds(between.QuadPart) + 0.0005);
    CHECK(stamps[1] >= CounterMilliseconds(between.QuadPart) - 0.0005);
    CHECK(stamps[1] <= CounterMilliseconds(after.QuadPart) + 0.0005);
    CHECK(stamps[1] - stamps[0] >= 20.0);
}

TEST_CASE("Trace: a flush with nothing queued writes nothing") {
    OpenTrace trace;
    const size_t headerSize = ReadWholeFile(trace.path).size();
    TraceFlush();
    CHECK(ReadWholeFile(trace.path).size() == headerSize);
    CHECK(TraceFlushWrites == 0);

    TraceMarker(1);
    TraceFlush();
    const size_t withOne = ReadWholeFile(trace.path).size();
    CHECK(withOne > headerSize);
    CHECK(TraceFlushWrites == 1);
    TraceFlush();
    CHECK(ReadWholeFile(trace.path).size() == withOne);
    CHECK(TraceFlushWrites == 1);
}

TEST_CASE("Trace: one flush writes at most one batch of 4096; the next flushes write the rest, in order") {
    struct Case {
        uint32_t queued;
        uint32_t writes;
    };
    const Case cases[] = {{1, 1}, {4095, 1}, {4096, 1}, {4097, 2}, {8192, 2}, {8193, 3}, {20000, 5}};
    for (const Case& c : cases) {
        CAPTURE(c.queued);
        OpenTrace trace;
        PushSequence(0, c.queued);
        TraceFlush();
        // A pass that wrote its full batches stops there even though more is queued.
        CHECK(TraceFlushWrites == (c.writes < TraceBatchesPerFlush ? c.writes : TraceBatchesPerFlush));
        FlushAll();
        CHECK(TraceFlushWrites == c.writes);
        CHECK(TraceReadCount == TraceWriteCount);
        std::vector<std::string> body = BodyWithoutTime(trace.path);
        CHECK(body.size() == c.queued);
        CheckSequence(body, 0, 0, c.queued);
    }
}

TEST_CASE("Trace: a full ring refuses pushes and the next flush reports them first") {
    OpenTrace trace;
    PushSequence(0, TraceRingRecords);
    PushSequence(0xAAAA0000, 3);  // refused: must not overwrite the oldest records
    TraceMarker(1);
    CHECK(TraceDropCount == 4);
    CHECK(TraceWriteCount == TraceRingRecords);

    CHECK(FlushAll() == static_cast<int>(TraceRingRecords / TraceBatchRecords / TraceBatchesPerFlush));
    CHECK(TraceFlushWrites == TraceRingRecords / TraceBatchRecords);
    std::vector<std::string> body = BodyWithoutTime(trace.path);
    REQUIRE(body.size() == 1 + TraceRingRecords);
    CHECK(body[0] == "#dropped 4 records");
    CheckSequence(body, 1, 0, TraceRingRecords);
    CHECK(TraceDropCount == 0);

    // The count restarts with each flush: a second overflow reports only its own refusals,
    // ahead of the records of its own first batch.
    PushSequence(TraceRingRecords, TraceRingRecords);
    TraceMarker(1);
    FlushAll();
    body = BodyWithoutTime(trace.path);
    REQUIRE(body.size() == 2 + 2 * TraceRingRecords);
    CHECK(body[1 + TraceRingRecords] == "#dropped 1 records");
    CheckSequence(body, 2 + TraceRingRecords, TraceRingRecords, TraceRingRecords);
}

TEST_CASE("Trace: counters wrapping at 2^32 lose and repeat nothing") {
    struct Case {
        uint32_t start;
        uint32_t pushed;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, 40},                            // wrap inside one batch
        {0xFFFFF000u - 7, 3 * TraceBatchRecords},     // wrap between batches
        {0xFFFF8000u, TraceRingRecords},              // full ring straddling the wrap
    };
    for (const Case& c : cases) {
        CAPTURE(c.start);
        OpenTrace trace;
        TraceWriteCount = c.start;
        TraceReadCount = c.start;
        PushSequence(c.start, c.pushed);
        TraceMarker(1);  // refused only when the ring is full
        const uint32_t expectedDrops = c.pushed == TraceRingRecords ? 1 : 0;
        CHECK(TraceDropCount == expectedDrops);
        FlushAll();
        CHECK(TraceWriteCount == static_cast<uint32_t>(c.start + c.pushed + 1 - expectedDrops));
        CHECK(TraceReadCount == TraceWriteCount);

        std::vector<std::string> body = BodyWithoutTime(trace.path);
        const size_t dropLines = expectedDrops ? 1 : 0;
        REQUIRE(body.size() == dropLines + c.pushed + 1 - expectedDrops);
        if (expectedDrops) CHECK(body[0] == "#dropped 1 records");
        CheckSequence(body, dropLines, c.start, c.pushed);
        if (!expectedDrops) CHECK(body.back() == "9,0x1,0,0,0,0,0,0,0,0,0");
    }
}

TEST_CASE("Trace: a second open after success changes nothing") {
    OpenTrace trace;
    std::wstring other = TempTracePath(L"orvane-trace-second.csv");
    DeleteFileW(other.c_str());
    PushSequence(0, 2);
    const LONGLONG start = TraceStartCounter;
    HANDLE file = TraceFile;

    CHECK(TraceOpen(other.c_str()));
    CHECK(TraceOpen(nullptr));
    CHECK_FALSE(FileExists(other));
    CHECK(TraceFile == file);
    CHECK(TraceStartCounter == start);
    CHECK(TraceWriteCount == 2);

    TraceFlush();
    std::vector<std::string> body = BodyWithoutTime(trace.path);
    REQUIRE(body.size() == 2);
    CheckSequence(body, 0, 0, 2);
}

TEST_CASE("Trace: a file that cannot be created leaves the trace off") {
    TraceResetForTests();
    std::wstring missing = TempTracePath(L"orvane-no-such-folder\\orvane-trace.csv");
    CHECK_FALSE(TraceOpen(missing.c_str()));
    CHECK_FALSE(TraceOpen(nullptr));
    CHECK_FALSE(TraceIsActive());

    // Pushes, markers and flushes while off are harmless and keep nothing.
    PushSequence(0, 3);
    TraceMarker(1);
    TraceFlush();
    CHECK(TraceWriteCount == 0);
    CHECK(TraceDropCount == 0);
    CHECK(TraceFlushWrites == 0);

    // Nothing from before the open reaches a trace opened afterwards.
    OpenTrace trace;
    TraceFlush();
    CHECK(SplitLines(ReadWholeFile(trace.path)).size() == HeaderLines);
}

namespace {

constexpr uint32_t GameThreadTag = 0x10000000;  // a tags of the pushing thread's records
constexpr uint32_t GameThreadPushes = 150000;   // more than two rings: the flusher must keep up or drop

DWORD WINAPI GameThreadPushes_(void*) {
    PushSequence(GameThreadTag, GameThreadPushes);
    return 0;
}

}  // namespace

// The real pattern: the game thread pushes while the monitor pushes markers and flushes.
TEST_CASE("Trace: pushes from two threads during flushes keep each record once and in push order") {
    OpenTrace trace;
    HANDLE thread = CreateThread(nullptr, 0, GameThreadPushes_, nullptr, 0, nullptr);
    REQUIRE(thread != nullptr);
    uint32_t markers = 0;
    while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
        TraceMarker(++markers);
        TraceFlush();
    }
    CloseHandle(thread);
    FlushAll();

    // Drops are allowed when the flusher falls behind; what is kept stays in each thread's order.
    uint32_t nextGame = GameThreadTag, nextMarker = 1;
    uint32_t keptGame = 0, keptMarkers = 0, dropped = 0;
    bool ordered = true;
    for (const std::string& line : BodyWithoutTime(trace.path)) {
        unsigned count = 0;
        if (std::sscanf(line.c_str(), "#dropped %u records", &count) == 1) {
            dropped += count;
            continue;
        }
        const uint32_t a = static_cast<uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 16));
        uint32_t& next = line[0] == '9' ? nextMarker : nextGame;
        uint32_t& kept = line[0] == '9' ? keptMarkers : keptGame;
        if (a < next) ordered = false;
        next = a + 1;
        ++kept;
    }
    CHECK(ordered);
    CHECK(nextGame <= GameThreadTag + GameThreadPushes);
    CHECK(nextMarker <= markers + 1);
    CHECK(keptGame + keptMarkers + dropped == GameThreadPushes + markers);
    CHECK(keptGame + keptMarkers == TraceWriteCount);
}

namespace {

// Written and dropped records in the file: record lines plus the counts of the drop lines.
uint64_t WrittenPlusDropped(const std::wstring& path) {
    uint64_t total = 0;
    for (const std::string& line : BodyWithoutTime(path)) {
        unsigned long count = 0;
        if (std::sscanf(line.c_str(), "#dropped %lu records", &count) == 1) total += count;
        else if (line[0] != '#') ++total;
    }
    return total;
}

size_t RecordLines(const std::wstring& path) {
    size_t records = 0;
    for (const std::string& line : BodyWithoutTime(path)) records += line[0] != '#';
    return records;
}

// A thread that enters the trace lock and ends without leaving it, as one the process's end stopped in a push.
DWORD WINAPI EnterLockAndEnd(LPVOID) {
    EnterCriticalSection(&TraceLock);
    return 0;
}

}  // namespace

TEST_CASE("Trace: the final flush counts every record not yet written in one drop line, and never waits for the lock") {
    struct Case {
        const char* name;
        uint32_t pushed;     // beyond the ring's size some are refused and counted
        uint32_t flushes;    // monitor passes that completed their write
        bool batchInHand;    // the monitor then took one more batch and was stopped before writing it
        bool lockLeftHeld;   // a stopped thread still owns the lock
    };
    const Case cases[] = {
        {"queued records only", 9000, 0, false, false},
        {"after two passes", 9000, 2, false, false},
        {"a batch in hand never written", 9000, 1, true, false},
        {"a full ring with refusals and a batch in hand", TraceRingRecords + 500, 3, true, false},
        {"the lock left held by a stopped thread", 9000, 1, false, true},
        {"the lock left held, a batch in hand", TraceRingRecords + 7, 1, true, true},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        OpenTrace trace;
        PushSequence(0, c.pushed);
        for (uint32_t i = 0; i < c.flushes; ++i) TraceFlush();
        const size_t recordsBefore = RecordLines(trace.path);
        const uint64_t countedBefore = WrittenPlusDropped(trace.path);
        if (c.batchInHand) {
            // What TraceFlush leaves when it is stopped between taking a batch and writing it.
            EnterCriticalSection(&TraceLock);
            TraceReadCount += TraceBatchRecords;
            TraceDropsInFlight.store(TraceDropCount);
            TraceDropCount = 0;
            LeaveCriticalSection(&TraceLock);
        }
        HANDLE thread = nullptr;
        if (c.lockLeftHeld) {
            thread = CreateThread(nullptr, 0, EnterLockAndEnd, nullptr, 0, nullptr);
            REQUIRE(thread != nullptr);
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        TraceFinalFlush();  // would hang here if it waited for the lock
        CHECK(WrittenPlusDropped(trace.path) == c.pushed);
        // No record line (a float's text needs the C runtime's conversion lock): one drop line for the rest.
        CHECK(RecordLines(trace.path) == recordsBefore);
        const std::vector<std::string> body = BodyWithoutTime(trace.path);
        CHECK(body.back() == "#dropped " + std::to_string(c.pushed - countedBefore) + " records");
        // The stopped thread's ownership cannot be undone; a fresh lock for the next case.
        if (c.lockLeftHeld) InitializeCriticalSection(&TraceLock);
    }
}

TEST_CASE("Trace: a write that fails stops the file and leaves its error for the monitor") {
    OpenTrace trace;
    PushSequence(0, 10);
    TraceFlush();
    CHECK(TraceWriteError.load() == 0);
    // The handle loses its write access, as a file on a failing disk would refuse the next write.
    HANDLE readOnly = CreateFileW(trace.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(readOnly != INVALID_HANDLE_VALUE);
    HANDLE writable = TraceFile;
    TraceFile = readOnly;
    PushSequence(10, 10);
    TraceFlush();
    CHECK(TraceWriteError.load() == ERROR_ACCESS_DENIED);
    const uint32_t writes = TraceFlushWrites;
    TraceFile = writable;  // even a disk that recovers gets no more writes
    PushSequence(20, 10);
    TraceFlush();
    TraceFinalFlush();
    CHECK(TraceFlushWrites == writes);
    CHECK(BodyWithoutTime(trace.path).size() == 10);
    CloseHandle(readOnly);
}
