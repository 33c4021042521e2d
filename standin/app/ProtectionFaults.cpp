#include "ProtectionFaults.h"

#include <windows.h>

#include <cstdint>

#include "HostImage.h"
#include "StandinLog.h"

namespace {

// Under qemu a fault may arrive as an illegal instruction, without an address.
constexpr DWORD IllegalInstructionFault = 0xC000001D;

const char* AccessKind(ULONG_PTR kind) {
    switch (kind) {
        case 0: return "read";
        case 1: return "write";
        case 8: return "execute";
        default: return "access";
    }
}

// The section of a host address whose page has no execute permission now, else null.
const char* NotExecutableHostPage(unsigned long address) {
    const char* section = standin::ReferenceSectionName(static_cast<uint32_t>(address));
    MEMORY_BASIC_INFORMATION info{};
    if (!section || !VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &info, sizeof info)) return nullptr;
    const DWORD p = info.Protect & 0xFF;
    const bool executable = p == PAGE_EXECUTE || p == PAGE_EXECUTE_READ || p == PAGE_EXECUTE_READWRITE || p == PAGE_EXECUTE_WRITECOPY;
    return executable ? nullptr : section;
}

LONG WINAPI LastChanceFilter(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    const auto at = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        const auto address = static_cast<uint32_t>(record->ExceptionInformation[1]);
        const char* section = standin::ReferenceSectionName(address);
        Fail("protection fault: %s of %08X (%s) at %08lX", AccessKind(record->ExceptionInformation[0]),
             static_cast<unsigned>(address), section ? section : "not a host page", at);
    } else if (const char* section = NotExecutableHostPage(at)) {
        Fail("protection fault: execute of %08lX (%s) on a page without execute", at, section);
    } else {
        Fail("protection fault: unhandled exception %08lX at %08lX%s", static_cast<unsigned long>(record->ExceptionCode),
             at, record->ExceptionCode == IllegalInstructionFault ? " (an access fault under emulation)" : "");
    }
    // The faulting thread may hold the loader lock (a plug-in's DllMain): end without detach calls.
    TerminateProcess(GetCurrentProcess(), ExitProtectionFault);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void ReportUnhandledFaults() { SetUnhandledExceptionFilter(&LastChanceFilter); }
