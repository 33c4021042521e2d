// Overwrites the first bytes of User32!GetCursorPos with a jump into this process, as the game's
// input hooking library does at start-up.
#pragma once

// Writes "E9 rel32" to GetCursorPos: patch 1 jumps to one handler, patch 2 to another, so the two
// patches leave different bytes. Returns false (and changes nothing) when the export is missing or
// the page cannot be made writable.
bool PatchGetCursorPos(int patchNumber);
