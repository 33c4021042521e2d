#include "shell/Log.h"
#include "shell/PluginFiles.h"
#include "shell/ProcessState.h"

HANDLE OpenLogFile(const wchar_t* folder) {
    wchar_t path[PathCapacity];
    if (!JoinFileName(path, folder, LogFileName)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);  // the fallback log names why the folder could not take it
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
