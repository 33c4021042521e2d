#pragma once
#include "dump/DumpContext.h"

// Finds where a UObject keeps its FName and its class pointer by scoring candidate offsets over the
// first objects of the table, then testing the best pairs with the class-of-class invariant. Writes
// the layout lines; true when the chosen pair passed the test. Sets NameOffset / ClassOffset to the
// best pair tried (both stay 0 when no pair qualified).
bool DetectObjectLayout(DumpContext& context);
