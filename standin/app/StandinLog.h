// The stand-in's own console output: start-up steps (only with --verbose) and errors (always).
#pragma once
#include <string>

void SetVerbose(bool verbose);
// Milliseconds since the process's clock was started by StartClock.
void StartClock();
int ElapsedMs();
// "[%6d ms] " followed by the text and a newline on stdout, flushed at once (the process may end by
// ExitProcess, which does not flush the C runtime's buffers).
void Step(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// "OrvaneStandin: error: " followed by the text on stderr.
void Fail(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// Wide text (paths, titles) as UTF-8 for the console lines.
std::string Utf8(const std::wstring& text);
