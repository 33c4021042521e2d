/*
 * Builds the dump's file name, times WriteObjectDump and logs one result line, so every dump takes
 * the same path from name to log.
 */
#include "dump/DumpToFile.h"
#include "dump/ObjectDump.h"
#include "shell/Log.h"
#include "shell/PluginFiles.h"
#include "shell/ProcessState.h"

#include <cstdio>

void DumpObjectsToFile(int number) {
    char name[64];
    char label[24] = "";  // " N" after "object dump" for the key's dumps, nothing for the timed one
    // Key dumps get a numbered name and a " N" label. A number of 0 or below takes the fixed
    // start-up name with an empty label.
    if (number > 0) {
        snprintf(name, sizeof name, KeyDumpFileFormat, number);
        snprintf(label, sizeof label, " %d", number);
    } else {
        snprintf(name, sizeof name, "%s", StartupDumpFileName);
    }
    wchar_t path[PathCapacity];
    // A path too long for PathCapacity is logged as a failure without touching the disk.
    if (!JoinFileName(path, DataFolder, name)) {
        LogLine("dev: object dump%s FAILED in 0 ms: the dump path is too long", label);
        return;
    }
    char message[160] = {};
    const double started = MillisecondsSinceStart();
    const bool written = WriteObjectDump(path, message, sizeof message);
    LogLine("dev: object dump%s %s in %.0f ms: %s", label, written ? "written" : "FAILED",
            MillisecondsSinceStart() - started, message);
}
