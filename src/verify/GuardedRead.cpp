#include "verify/GuardedRead.h"

#include <windows.h>
#include <cstdint>

// A structured-exception frame of our own, pushed onto the thread's chain for the time of one guarded
// run: it catches only what is raised while it is the innermost frame, so faults elsewhere in the
// process never reach it, and it is gone when the run returns, so nothing is left registered that could
// outlive this module. Every exception code ends the run: an access violation, a guard page, an in-page
// error, a misaligned access, and under Wine on qemu-user the illegal-instruction fault a read of an
// unmapped page arrives as.
extern "C" EXCEPTION_DISPOSITION __cdecl OrvaneGuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                           CONTEXT* context, void* dispatcher);
extern "C" int __cdecl OrvaneGuardedRun(GuardedWork work, void* context);
extern "C" int __cdecl OrvaneGuardedCopy(void* destination, const void* source, std::size_t length);
extern "C" const char OrvaneGuardResume[];

namespace {
constexpr DWORD UnwindingFlags = EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND;
constexpr DWORD DirectionFlag = 0x400;
}  // namespace

// Stack at the registration: [esp] next frame, [esp+4] handler, then ebx, edi, esi, ebp, return
// address, work, context. A fault resumes at OrvaneGuardResume with esp on the registration and
// eax 0, which unlinks the frame and restores the callee-saved registers the work may have changed. Every x87
// register is marked empty there: the calling convention leaves none in use across a call, and a work abandoned
// mid-computation would otherwise leave its values on the x87 stack for the game's code to overflow.
// OrvaneGuardedCopy builds the same frame around a forward byte copy (destination, source, length in
// place of work and context), so that the dump's many small reads pay for no call through a pointer;
// after a fault the destination holds exactly the bytes before it.
asm(R"(
    .text
    .globl _OrvaneGuardedRun
    .globl _OrvaneGuardResume
    .globl _OrvaneGuardedCopy
    .macro ORVANE_GUARD_FRAME
    pushl %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    pushl $_OrvaneGuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    .endm
_OrvaneGuardedRun:
    ORVANE_GUARD_FRAME
    pushl 32(%esp)
    call *32(%esp)
    addl $4, %esp
    movl $1, %eax
    jmp _OrvaneGuardResume
_OrvaneGuardedCopy:
    ORVANE_GUARD_FRAME
    movl 28(%esp), %edi
    movl 32(%esp), %esi
    movl 36(%esp), %ecx
    cld
    rep movsb
    movl $1, %eax
_OrvaneGuardResume:
    ffree %st(0)
    ffree %st(1)
    ffree %st(2)
    ffree %st(3)
    ffree %st(4)
    ffree %st(5)
    ffree %st(6)
    ffree %st(7)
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
    context->Esp = static_cast<DWORD>(reinterpret_cast<uintptr_t>(establisher));
    context->Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(OrvaneGuardResume));
    context->Eax = 0;
    context->EFlags &= ~DirectionFlag;
    return ExceptionContinueExecution;
}

bool RunGuarded(GuardedWork work, void* context) { return OrvaneGuardedRun(work, context) != 0; }

bool GuardedCopy(void* destination, const void* source, std::size_t length) {
    if (reinterpret_cast<std::uintptr_t>(source) < LowestReadableAddress) return false;  // a field of a null object
    return OrvaneGuardedCopy(destination, source, length) != 0;
}
