#pragma once
#include "dump/DumpContext.h"

// Reads GNames and GObjObjects (one guarded copy of the slot array) into the context and writes the
// table line, or an abort line when a table is unreadable or implausible.
bool ReadEngineTables(DumpContext& context);
