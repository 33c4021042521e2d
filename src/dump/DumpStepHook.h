// Points between the object dump's reading steps at which a test can change the game's tables in a
// known way, so that a dump of changing tables can be checked without racing a second thread. The
// plug-in never sets the hook; each point then costs one load of a null pointer.
#pragma once

enum class DumpStep {
    TablesRead,      // the slot array has been copied; nothing else read yet
    NamesScored,     // layout detection scored every name candidate
    ClassesScored,   // layout detection scored every class candidate; the pair tests come next
    LayoutDetected,  // the layout passed; the sections come next
};

using DumpStepHook = void (*)(DumpStep step);

// Test-only: installs the function called at each point (nullptr removes it). Set it only while no
// dump runs; it runs on the dump's thread.
void SetDumpStepHook(DumpStepHook hook);
// Called by the dump at each point.
void AtDumpStep(DumpStep step);
