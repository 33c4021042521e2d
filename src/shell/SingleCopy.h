// One working copy of the plug-in per game process. Players often leave a second copy behind (one beside
// the game's .exe, one in scripts\); the loader then loads both, and a second copy that went on would see
// the first copy's hooks as a foreign build, or race it for the same slots. The first copy to attach
// claims the process; any later copy finds the claim at attach and stays off before it reads anything.
#pragma once
#include <windows.h>

struct CopyClaim {
    HMODULE first = nullptr;  // the copy that claimed the process before this one; null: this copy works
    DWORD error = 0;          // not 0: the claim could not be checked (this copy then works as if alone)
};

// Claims the process for module, or finds the copy that claimed it first.
CopyClaim ClaimProcessForCopy(HMODULE module);
// Gives the claim back when module is unloaded, so that a copy loaded later in the same process works.
void ReleaseProcessClaim(HMODULE module);
