// The one way an object dump is taken and reported: the timed dump at start-up and the dump key's
// numbered dumps both come here.
#pragma once

// Writes the object dump next to the plug-in and logs one line with its result and duration.
// number 0: the timed dump (orvane-object-dump.txt); 1 and up: the dump key's Nth file.
void DumpObjectsToFile(int number);
