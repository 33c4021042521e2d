// TEST-ONLY. The trace can be opened once per process; unit tests and benchmarks reset it between
// cases with this. The plug-in itself never calls it.
#pragma once

// Returns the trace to its state at load: ring released, file closed, lock deleted, counters zero.
// No other thread may push or flush during or across the call.
void TraceResetForTests();
