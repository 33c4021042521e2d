#include "dump/DumpStepHook.h"

namespace {
DumpStepHook Hook = nullptr;  // written only while no dump runs
}

void SetDumpStepHook(DumpStepHook hook) { Hook = hook; }

void AtDumpStep(DumpStep step) {
    if (Hook != nullptr) Hook(step);
}
