#include "monitor/Diagnostics.h"

void DiagnosticsStep(DiagSnapshot& baseline) {
    // Runs only while the fix is installed; until the camera hooks exist there is nothing to report.
}
