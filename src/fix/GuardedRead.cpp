#include "fix/GuardedRead.h"

#include <windows.h>

// A structured-exception frame of our own, pushed onto the thread's chain for the time of one guarded
// run: it catches only what is raised while it is the innermost frame, so faults elsewhere in the
// process never reach it, and it is gone when the run returns, so nothing is left registered that could
// outlive this module. Every exception code ends the run: an access violation, a guard page, an in-page
// error, a misaligned access, and under Wine on qemu-user the illegal-instruction fault a read of an
// unmapped page arrives as.
extern "C" EXCEPTION_DISPOSITION __cdecl OrvaneGuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                           CONTEXT* context, void* dispatcher);
extern "C" int __cdecl OrvaneGuardedRun(GuardedWork work, void* context);
extern "C" const char OrvaneGuardResume[];

namespace {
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
    context->Esp = static_cast<DWORD>(reinterpret_cast<uintptr_t>(establisher));
    context->Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(OrvaneGuardResume));
    context->Eax = 0;
    context->EFlags &= ~DirectionFlag;
    return ExceptionContinueExecution;
}

bool RunGuarded(GuardedWork work, void* context) { return OrvaneGuardedRun(work, context) != 0; }

namespace {

struct CopyRequest {
    void* destination;
    const void* source;
    std::size_t length;
};

// A forward byte copy, so that after a fault the destination holds exactly the bytes before it.
void CopyUnguarded(void* context) {
    const CopyRequest& copy = *static_cast<const CopyRequest*>(context);
    void* destination = copy.destination;
    const void* source = copy.source;
    std::size_t length = copy.length;
    asm volatile("cld\n\trep movsb" : "+D"(destination), "+S"(source), "+c"(length) : : "memory");
}

}  // namespace

bool GuardedCopy(void* destination, const void* source, std::size_t length) {
    CopyRequest copy{destination, source, length};
    return RunGuarded(&CopyUnguarded, &copy);
}
