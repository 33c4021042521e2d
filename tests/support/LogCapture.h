// Points the plug-in's log at a scratch file for the length of one test case, as the attach step would,
// and reads back what was written.
#pragma once
#include "shell/Log.h"
#include "shell/ProcessState.h"
#include "PluginLog.h"
#include "TestSupport.h"

#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture() : folder_(L"log") {
        static bool lockReady = false;
        if (!lockReady) {
            InitializeCriticalSection(&LogLock);
            LARGE_INTEGER value;
            QueryPerformanceFrequency(&value);
            CounterFrequency = value.QuadPart;
            QueryPerformanceCounter(&value);
            StartCounter = value.QuadPart;
            lockReady = true;
        }
        LogEnabled = true;
        wcscpy(DataFolder, folder_.Path().c_str());
        wcscpy(IniPath, folder_.File(L"orvane-raw-mouse-fix.ini").c_str());
        LogFile = OpenLogFile(DataFolder);
    }
    ~LogCapture() {
        if (LogFile != INVALID_HANDLE_VALUE) CloseHandle(LogFile);
        LogFile = INVALID_HANDLE_VALUE;
        LogEnabled = true;
    }
    const TempFolder& Folder() const { return folder_; }

    std::string Text() const {
        std::string text;
        ReadWholeFile(folder_.File(L"orvane-raw-mouse-fix.log"), text);
        return text;
    }
    // The messages of the lines written so far, without the time prefix.
    std::vector<std::string> Messages() const { return LogMessagesOf(Text()); }

private:
    TempFolder folder_;
};
