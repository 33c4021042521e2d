// A crashing test program ends at once: an unhandled exception on any thread prints its code and
// address to stderr and ends the process with the exception code. Without this, Wine starts its
// debugger for the crash and a test under CTest waits for its whole timeout.
#pragma once

// Call first thing in main; program names the program in the line ("host_tests: crashed: ...").
void EndOnCrash(const char* program);
