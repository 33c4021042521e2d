#include "dump/ObjectDump.h"

#include "dump/DumpSections.h"
#include "dump/DumpStepHook.h"
#include "dump/EngineTables.h"
#include "dump/LayoutDetection.h"

#include <cstdio>

namespace {

// True when every section was written; false after an abort line.
bool RunDump(DumpContext& context) {
    if (!ReadEngineTables(context)) return false;
    AtDumpStep(DumpStep::TablesRead);
    // A layout that misses its class-of-class test would label every block wrongly: stop there.
    if (!DetectObjectLayout(context)) {
        std::fputs("layout detection failed: abort\n", context.Output);
        return false;
    }
    AtDumpStep(DumpStep::LayoutDetected);
    DumpSections sections;
    WriteClassIndex(context, sections);
    WriteClassSection(context, sections);
    if (!WriteMemberSection(context, sections)) return false;
    WriteInstanceSection(context, sections);
    std::fprintf(context.Output, "\nend of dump (%d default/instance objects)\n", sections.BlocksWritten);
    return true;
}

}  // namespace

bool WriteObjectDump(const wchar_t* path, char* message, size_t capacity) {
    if (capacity > 0) message[0] = '\0';
    std::FILE* file = nullptr;
    if (_wfopen_s(&file, path, L"w") != 0 || file == nullptr) {
        if (capacity > 0) std::snprintf(message, capacity, "cannot open the dump file");
        return false;
    }

    DumpContext context;
    context.Output = file;
    // The snapshot and sets of a large table may not fit in what the game left free; the dump then
    // stops with its abort line and fails like any other.
    const bool complete = RunDump(context);
    // A full disk or a vanished share shows only here; the file would end mid-line.
    const bool writeFailed = std::ferror(file) != 0;
    const bool closeFailed = std::fclose(file) != 0;
    if (context.OutOfMemory) {
        if (capacity > 0) std::snprintf(message, capacity, "out of memory");
        return false;
    }

    if (capacity > 0) {
        std::snprintf(message, capacity, "%u objects, Name +%02X, Class +%02X%s",
                      static_cast<unsigned>(context.KnownObjects.Count), static_cast<unsigned>(context.NameOffset),
                      static_cast<unsigned>(context.ClassOffset),
                      writeFailed || closeFailed ? "; the dump file could not be written completely" : "");
    }
    return complete && !writeFailed && !closeFailed;
}
