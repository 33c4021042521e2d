#include "PluginMonitorEnd.h"
#include "FileText.h"

#include <cstdlib>

namespace {

constexpr const char* DoneLine = "] monitor: done";

// The id of the thread that logged "monitor: done" in this process's run of the log, or 0.
DWORD DoneThreadId(const std::string& log) {
    const std::string banner = " pid " + std::to_string(GetCurrentProcessId()) + " ===";
    const size_t run = log.rfind(banner);
    if (run == std::string::npos) return 0;
    const size_t done = log.find(DoneLine, run);
    if (done == std::string::npos) return 0;
    // "... [t  936] monitor: done": the id stands between the last "[t" and the "]".
    const size_t open = log.rfind("[t", done);
    if (open == std::string::npos || open < run) return 0;
    return static_cast<DWORD>(std::strtoul(log.c_str() + open + 2, nullptr, 10));
}

}  // namespace

MonitorEnd WaitForEndingMonitor(const std::wstring& logPath, DWORD limitMs) {
    MonitorEnd end;
    std::string log;
    ReadFileText(logPath, log);
    end.threadId = DoneThreadId(log);
    if (end.threadId == 0) return end;
    end.ending = true;
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, end.threadId);
    if (thread == nullptr) {
        end.ended = true;  // gone already
        return end;
    }
    const DWORD start = GetTickCount();
    end.ended = WaitForSingleObject(thread, limitMs) == WAIT_OBJECT_0;
    end.waitedMs = GetTickCount() - start;
    CloseHandle(thread);
    return end;
}
