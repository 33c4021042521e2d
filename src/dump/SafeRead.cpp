// A guarded copy without compiler support for structured exceptions: the copy is a few lines of
// assembly with a known address range, and a vectored handler moves a thread that faulted inside
// that range to the routine's failure exit. Faults anywhere else are left to the process's own
// handlers, so a game crash elsewhere is never swallowed here.
//
// IsBadReadPtr and ReadProcessMemory are no substitute: under Wine on qemu the latter reports success
// for unreadable pages, and both race with the game freeing memory between probe and read.
#include "dump/SafeRead.h"

#include <windows.h>

extern "C" {
std::uint32_t OrvaneGuardedCopy(void* destination, const void* source, std::uint32_t length);
extern const char OrvaneGuardedCopyBegin[];
extern const char OrvaneGuardedCopyEnd[];
extern const char OrvaneGuardedCopyFault[];
}

// cdecl; EAX 1 when every byte was copied, 0 when a fault sent the thread to the failure exit.
// Between Begin and End only the string copy runs, so a fault there can only be the read or write
// of the copy itself.
asm(R"(
    .text
    .intel_syntax noprefix
    .globl _OrvaneGuardedCopy
    .globl _OrvaneGuardedCopyBegin
    .globl _OrvaneGuardedCopyEnd
    .globl _OrvaneGuardedCopyFault
_OrvaneGuardedCopy:
    push esi
    push edi
    mov edi, [esp+12]
    mov esi, [esp+16]
    mov ecx, [esp+20]
    cld
_OrvaneGuardedCopyBegin:
    rep movsb
_OrvaneGuardedCopyEnd:
    mov eax, 1
    pop edi
    pop esi
    ret
_OrvaneGuardedCopyFault:
    xor eax, eax
    pop edi
    pop esi
    ret
    .att_syntax prefix
)");

namespace {

constexpr std::uint32_t LowestReadableAddress = 0x10000;  // the first 64 KB are never mapped on Windows
// Under qemu-user a read of an unmapped or no-access page reaches Windows code as an illegal
// instruction rather than an access violation; the other codes are what a read can raise on Windows.
constexpr DWORD ReadFaultCodes[] = {
    EXCEPTION_ACCESS_VIOLATION,   // 0xC0000005
    EXCEPTION_ILLEGAL_INSTRUCTION,// 0xC000001D, a read fault under qemu
    EXCEPTION_IN_PAGE_ERROR,      // 0xC0000006
    EXCEPTION_GUARD_PAGE,         // 0x80000001
    EXCEPTION_DATATYPE_MISALIGNMENT,
};

INIT_ONCE HandlerOnce = INIT_ONCE_STATIC_INIT;  // the handler is added once per process, never removed
std::uint64_t Calls = 0;                        // writer: SafeRead (monitor thread); reader: SafeReadCalls

std::uint32_t AddressOfCode(const char* label) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(label)); }

bool IsReadFault(DWORD code) {
    for (DWORD known : ReadFaultCodes) {
        if (code == known) return true;
    }
    return false;
}

LONG CALLBACK GuardedCopyHandler(EXCEPTION_POINTERS* info) {
    CONTEXT* context = info->ContextRecord;
    if (context->Eip < AddressOfCode(OrvaneGuardedCopyBegin) || context->Eip >= AddressOfCode(OrvaneGuardedCopyEnd)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    if (!IsReadFault(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    context->Eip = AddressOfCode(OrvaneGuardedCopyFault);
    return EXCEPTION_CONTINUE_EXECUTION;
}

BOOL CALLBACK AddHandler(PINIT_ONCE, PVOID, PVOID*) {
    return AddVectoredExceptionHandler(1, GuardedCopyHandler) != nullptr;
}

}  // namespace

bool SafeRead(void* destination, std::uint32_t address, std::size_t length) {
    ++Calls;
    if (address < LowestReadableAddress) return false;
    // Without the handler a fault would end the process: refuse to read rather than risk it.
    if (!InitOnceExecuteOnce(&HandlerOnce, AddHandler, nullptr, nullptr)) return false;
    const void* source = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
    return OrvaneGuardedCopy(destination, source, static_cast<std::uint32_t>(length)) != 0;
}

std::uint64_t SafeReadCalls() { return Calls; }
