// Decides once per process whether the host executable is the reference build. Until it is, the fix,
// the trace, the dumps and every other read of game memory stay off (fail closed).
#pragma once
#include <windows.h>
#include <atomic>

extern std::atomic<bool> ExeVerified;         // header matched the reference build; false until checked
extern std::atomic<bool> SignaturesVerified;  // all signature rows matched; false when the rows never ran
extern std::atomic<bool> BuildVerified;       // both of the above; gates every game-memory access

// Checks the executable header at exe (null: the process's executable). Reads only the header and
// logs its identity when the header is well-formed.
bool IsReferenceBuild(HMODULE exe = nullptr);

// Compares every signature row with host memory and logs one line per row. Reads the rows' absolute
// addresses without a guard: call it only after IsReferenceBuild passed. Safe to call again.
bool VerifySignatures();

// The monitor's verification step: header, then signatures, with their summary lines; sets the three
// flags above. Running it again repeats the whole decision.
void RunBuildVerification(HMODULE exe = nullptr);
