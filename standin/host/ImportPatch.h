// Redirecting one import of a loaded plug-in: how the stand-in watches what a plug-in asks of the
// system without touching the system's own code.
#pragma once
#include <windows.h>

// Points the module's import of dll!function at replacement; returns the function it held, or null
// when the module does not import it by name.
void* RedirectImport(HMODULE module, const char* dll, const char* function, void* replacement);
