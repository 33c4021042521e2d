// The tones a plug-in plays with Beep (its hotkey acknowledgements), recorded for the results file:
// each loaded plug-in's import of Beep is redirected to a recorder that then plays the tone as asked.
#pragma once
#include <windows.h>

#include <string>

void RecordTones(HMODULE module);
// "FREQ/MS" of every tone so far, in order, separated by spaces ("" for none).
std::string RecordedTones();
