// Object dump cost on the stand-in's dump scenes (figures, not a test; timings under emulation only
// mean something against each other):
//   - guarded reads made by layout detection on a 25 000- and a 300 000-object table: the sample
//     caps, not the table's size, bound them;
//   - a whole dump of the 300 000-object table against one guarded copy of its slot table;
//   - the size of the dump file.
#include <windows.h>

#include <cstdio>
#include <string>

#include "DumpScene.h"
#include "HostImage.h"
#include "dump/DumpContext.h"
#include "dump/EngineTables.h"
#include "dump/LayoutDetection.h"
#include "dump/ObjectDump.h"
#include "dump/SafeRead.h"

namespace {

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct DetectionCost {
    unsigned objects = 0;
    unsigned long long tableReads = 0;
    unsigned long long detectionReads = 0;
};

DetectionCost MeasureDetection() {
    DumpContext context;
    context.Output = std::fopen("NUL", "w");
    DetectionCost cost;
    const std::uint64_t before = SafeReadCalls();
    if (context.Output && ReadEngineTables(context)) {
        const std::uint64_t tables = SafeReadCalls();
        DetectObjectLayout(context);
        cost.tableReads = tables - before;
        cost.detectionReads = SafeReadCalls() - tables;
        cost.objects = static_cast<unsigned>(context.KnownObjects.Count);
    }
    if (context.Output) std::fclose(context.Output);
    return cost;
}

bool Install(const char* kind) {
    standin::DumpSceneOptions options;
    if (!standin::DumpSceneOptionsFor(kind, &options) || !standin::BuildDumpScene(options, nullptr)) {
        std::printf("scene %s: %s\n", kind, standin::LastImageError());
        return false;
    }
    return true;
}

}  // namespace

int main() {
    if (!standin::BuildReferenceImage(standin::ImageOptions{})) {
        std::printf("image: %s\n", standin::LastImageError());
        return 1;
    }
    for (const char* kind : {"large", "benchmark"}) {
        if (!Install(kind)) return 1;
        const DetectionCost cost = MeasureDetection();
        std::printf("detection on %7u objects: %llu guarded reads (table reading: %llu)\n", cost.objects,
                    cost.detectionReads, cost.tableReads);
        if (std::string(kind) == "large") standin::RemoveDumpScene();
    }

    // The benchmark scene stays installed: one guarded copy of its slot table, then whole dumps.
    const std::uint32_t slotsData = *reinterpret_cast<const std::uint32_t*>(0x242B984);
    const std::uint32_t slotCount = *reinterpret_cast<const std::uint32_t*>(0x242B988);
    std::string slots(slotCount * 4, '\0');
    const int copies = 20;
    double start = Now();
    for (int i = 0; i < copies; ++i) SafeRead(&slots[0], slotsData, slots.size());
    const double copySeconds = (Now() - start) / copies;

    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    std::wstring file = std::wstring(path) + L"orvane-dump-bench.txt";
    char message[160] = {};
    const std::uint64_t readsBefore = SafeReadCalls();
    start = Now();
    const bool written = WriteObjectDump(file.c_str(), message, sizeof message);
    const double dumpSeconds = Now() - start;
    const std::uint64_t dumpReads = SafeReadCalls() - readsBefore;

    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &attributes);
    DeleteFileW(file.c_str());
    standin::RemoveDumpScene();

    std::printf("slot table: %u slots, one guarded copy %.3f ms\n", slotCount, copySeconds * 1000.0);
    std::printf("whole dump: %s (%s), %.1f ms = %.0f slot-table copies, %llu guarded reads\n", written ? "written" : "FAILED",
                message, dumpSeconds * 1000.0, dumpSeconds / copySeconds, static_cast<unsigned long long>(dumpReads));
    std::printf("dump file: %lu bytes\n", attributes.nFileSizeLow);
    return 0;
}
