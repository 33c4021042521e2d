#pragma once
#include "fix/FixState.h"

// One five-second step of the diagnostics line; baseline holds the counters of the previous step.
void DiagnosticsStep(DiagSnapshot& baseline);
