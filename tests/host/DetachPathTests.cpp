// The plug-in's detach at the process's end, with the locks a thread the exit stopped may have left held:
// it never waits for one, and it calls no lock at all, so the C runtime's own locks (number conversion)
// cannot stop it either. Every lock call of this program goes through its import table, the static C
// runtime's included; during the detach those entries count and return at once instead of blocking.
#include <doctest/doctest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ImportPatch.h"
#include "LogCapture.h"
#include "PluginLog.h"
#include "TestSupport.h"
#include "TextLines.h"
#include "shell/Startup.h"
#include "trace/Trace.h"
#include "trace/TraceTestHooks.h"

namespace {

std::vector<std::string> LockCalls;  // test thread only, while the counting entries are in

void Counted(const char* name) { LockCalls.push_back(name); }
void WINAPI CountEnter(CRITICAL_SECTION*) { Counted("EnterCriticalSection"); }
void WINAPI CountSrwExclusive(SRWLOCK*) { Counted("AcquireSRWLockExclusive"); }
void WINAPI CountSrwShared(SRWLOCK*) { Counted("AcquireSRWLockShared"); }
DWORD WINAPI CountWait(HANDLE, DWORD) {
    Counted("WaitForSingleObject");
    return WAIT_TIMEOUT;
}
DWORD WINAPI CountWaitEx(HANDLE, DWORD, BOOL) {
    Counted("WaitForSingleObjectEx");
    return WAIT_TIMEOUT;
}

// Imports that block until a lock is free, each with its counting stand-in.
struct Blocking {
    const char* name;
    void* counter;
};
const Blocking BlockingCalls[] = {
    {"EnterCriticalSection", reinterpret_cast<void*>(&CountEnter)},
    {"AcquireSRWLockExclusive", reinterpret_cast<void*>(&CountSrwExclusive)},
    {"AcquireSRWLockShared", reinterpret_cast<void*>(&CountSrwShared)},
    {"WaitForSingleObject", reinterpret_cast<void*>(&CountWait)},
    {"WaitForSingleObjectEx", reinterpret_cast<void*>(&CountWaitEx)},
};

// For its scope, every blocking import of this program counts and returns instead of waiting.
class CountLockCalls {
public:
    CountLockCalls() {
        LockCalls.clear();
        for (const Blocking& call : BlockingCalls) {
            void* real = RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", call.name, call.counter);
            if (real != nullptr) saved_.push_back({call.name, real});
        }
    }
    ~CountLockCalls() {
        for (const Blocking& call : saved_) RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", call.name, call.counter);
    }
    size_t Redirected() const { return saved_.size(); }

private:
    std::vector<Blocking> saved_;  // name and the real function
};

CRITICAL_SECTION* HeldLock = nullptr;
// Enters HeldLock and ends without leaving it, as a thread the process's end stopped inside a log write or a
// trace push.
DWORD WINAPI EnterAndEnd(LPVOID) {
    EnterCriticalSection(HeldLock);
    return 0;
}

void LeaveHeldByStoppedThread(CRITICAL_SECTION* lock) {
    HeldLock = lock;
    HANDLE thread = CreateThread(nullptr, 0, EnterAndEnd, nullptr, 0, nullptr);
    REQUIRE(thread != nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

std::vector<std::string> TraceLines(const std::wstring& path) {
    std::string text;
    ReadWholeFile(path, text);
    return SplitLines(text);
}

}  // namespace

TEST_CASE("detach at the process's end: no lock waited for, none of the C runtime's taken, with any lock left held") {
    struct Case {
        const char* name;
        bool logLockHeld;    // a stopped thread owns LogLock
        bool traceLockHeld;  // a stopped thread owns TraceLock
        bool detachLine;     // "detach: process exit" is written
    };
    const Case cases[] = {
        {"no lock held", false, false, true},
        {"LogLock held by a stopped thread", true, false, false},
        {"TraceLock held by a stopped thread", false, true, true},
        {"both held", true, true, false},
    };
    constexpr uint32_t Pushed = 5000;  // more than one batch: the monitor wrote one, the rest is queued
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        LogCapture log;
        const std::wstring tracePath = log.Folder().File(L"orvane-trace.csv");
        TraceResetForTests();
        REQUIRE(TraceOpen(tracePath.c_str()));
        for (uint32_t i = 0; i < Pushed; ++i) TraceMarker(i);
        TraceFlush();
        LogLine("before the exit %.1f", 1.5);

        if (c.logLockHeld) LeaveHeldByStoppedThread(&LogLock);
        if (c.traceLockHeld) LeaveHeldByStoppedThread(&TraceLock);
        {
            CountLockCalls counting;
            REQUIRE(counting.Redirected() >= 1);
            OnProcessDetach(true);
        }
        CHECK(LockCalls.empty());
        for (const std::string& call : LockCalls) INFO(call);

        const std::vector<std::string> messages = log.Messages();
        CHECK((FindLine(messages, "detach: process exit") >= 0) == c.detachLine);
        if (c.detachLine) {
            // The line's prefix, built from integers, has LogLine's form: time, "+%9.1f ms", "[t%5lu]".
            const std::string text = log.Text();
            const size_t at = text.rfind("detach: process exit");
            const size_t start = text.rfind('\n', at - 2) + 1;
            const std::string prefix = text.substr(start, at - start);
            int h, m, s, ms, tenths;
            unsigned long ms10, thread;
            CHECK(std::sscanf(prefix.c_str(), "%2d:%2d:%2d.%3d +%lu.%1d ms [t%lu] ", &h, &m, &s, &ms, &ms10, &tenths,
                              &thread) == 7);
            // "HH:MM:SS.mmm +" 14, nine places, " ms [t" 6, five places, "] " 2.
            if (thread < 100000) CHECK(prefix.size() == 36);
            CHECK(prefix.compare(12, 2, " +") == 0);
            CHECK(thread == GetCurrentThreadId());
            CHECK(text.compare(text.size() - 2, 2, "\r\n") == 0);
        }

        // The trace: the monitor's batch as record lines, then the final flush's one drop line for the rest.
        const std::vector<std::string> lines = TraceLines(tracePath);
        REQUIRE(!lines.empty());
        char expected[48];
        std::snprintf(expected, sizeof expected, "#dropped %u records", Pushed - TraceBatchRecords);
        CHECK(lines.back() == expected);

        // A stopped thread's ownership cannot be undone: fresh locks for the next case (TraceOpen makes its own).
        TraceResetForTests();
        if (c.logLockHeld) InitializeCriticalSection(&LogLock);
    }
}

TEST_CASE("the lock counting sees the C runtime's number conversion, which the detach path must not use") {
    // Without this the empty counts above could mean that the counting saw nothing.
    char text[32];
    {
        CountLockCalls counting;
        std::snprintf(text, sizeof text, "%.6g %.3f", 0.1234567, 98765.4321);
    }
    CHECK(std::string(text) == "0.123457 98765.432");
    CHECK(!LockCalls.empty());
}
