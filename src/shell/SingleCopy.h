// One working copy of the plug-in per game process. Players often leave a second copy behind (one beside
// the game's .exe, one in scripts\); the loader then loads both, and a second copy that went on would see
// the first copy's hooks as a foreign build, or race it for the same slots. The first copy to attach
// claims the process; any later copy finds the claim at attach and stays off before it reads anything,
// and tells the working copy, whose own log then names it too.
#pragma once
#include <windows.h>

struct CopyClaim {
    HMODULE first = nullptr;  // the copy that claimed the process before this one; null: this copy works
    DWORD error = 0;          // not 0: the claim could not be checked (this copy then works as if alone)
    DWORD foreign = 0;        // not 0: the claim held this value, which is no copy of the plug-in (this copy works)
};

// Called in the working copy, on the later copy's thread under the loader lock, with the later copy's path.
using LaterCopyNotice = void (*)(const wchar_t* laterCopyPath);

// Claims the process for module, or finds the copy that claimed it first. notice is what a later copy
// calls in this one when this one works.
CopyClaim ClaimProcessForCopy(HMODULE module, LaterCopyNotice notice);
// Tells the working copy (claim.first) that the copy at laterCopyPath stays off.
void NoticeWorkingCopy(const CopyClaim& claim, const wchar_t* laterCopyPath);
// Gives the claim back when module is unloaded, so that a copy loaded later in the same process works.
void ReleaseProcessClaim(HMODULE module);
