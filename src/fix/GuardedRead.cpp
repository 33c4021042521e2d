#include "fix/GuardedRead.h"

#include <windows.h>

// A structured-exception frame of our own, pushed onto the thread's chain for the time of one guarded
// run: it catches only what is raised while it is the innermost frame, so faults elsewhere in the
// process never reach it. Under Wine on qemu-user a read of an unmapped page arrives as an
// illegal-instruction fault rather than an access violation; both end the guarded run.
extern "C" EXCEPTION_DISPOSITION __cdecl OrvaneGuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                           CONTEXT* context, void* dispatcher);
extern "C" int __cdecl OrvaneGuardedRun(GuardedWork work, void* context);
extern "C" const char OrvaneGuardResume[];

namespace {
constexpr DWORD IllegalInstruction = 0xC000001D;  // how qemu-user delivers a read fault
constexpr DWORD UnwindingFlags = EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND;
constexpr DWORD DirectionFlag = 0x400;
}  // namespace

// Stack at the registration: [esp] next frame, [esp+4] handler, then ebx, edi, esi, ebp, return
// address, work, context. A fault resumes at OrvaneGuardResume with esp on the registration and
// eax 0, which unlinks the frame and restores the callee-saved registers the work may have changed.
asm(R"(
    .text
    .globl _OrvaneGuardedRun
    .globl _OrvaneGuardResume
_OrvaneGuardedRun:
    pushl %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    pushl $_OrvaneGuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    pushl 32(%esp)
    call *32(%esp)
    addl $4, %esp
    movl $1, %eax
_OrvaneGuardResume:
    popl %fs:0
    addl $4, %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

extern "C" EXCEPTION_DISPOSITION __cdecl OrvaneGuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                           CONTEXT* context, void* dispatcher) {
    if ((record->ExceptionFlags & UnwindingFlags) != 0) return ExceptionContinueSearch;
    const DWORD code = record->ExceptionCode;
    if (code != EXCEPTION_ACCESS_VIOLATION && code != IllegalInstruction) return ExceptionContinueSearch;
    context->Esp = static_cast<DWORD>(reinterpret_cast<uintptr_t>(establisher));
    context->Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(OrvaneGuardResume));
    context->Eax = 0;
    context->EFlags &= ~DirectionFlag;
    return ExceptionContinueExecution;
}

bool RunGuarded(GuardedWork work, void* context) { return OrvaneGuardedRun(work, context) != 0; }
