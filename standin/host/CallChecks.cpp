// The checking thunk and the call-site exit stubs, hand-written because the compiler would keep its own
// values in the very registers under test.
#include "CallChecks.h"

#include <cstddef>
#include <cstdio>

#include "EngineInternal.h"
#include "HostLayout.h"

namespace standin {

extern "C" {
// Innermost checked call; the thunk finds its frame here after the callee returned, when neither the
// stack nor the callee-saved registers can be trusted. Game thread only.
CheckedCallFrame* CheckedCallCurrent __asm__("_standin_checked_current") = nullptr;
// Holds the callee's EAX while the thunk reloads the frame pointer from CheckedCallCurrent,
// because no other register can be relied on after the callee returns.
uint32_t CheckedCallScratch __asm__("_standin_checked_scratch") = 0;

// The call sites' saved and returned registers: esp, ebx, ebp, esi, edi, fpu status, then runs.
uint32_t SiteSaved[6] __asm__("_standin_site_saved") = {};
// The exit stubs fill this; index 0 is ESP at exit, which is compared with the saved ESP.
uint32_t SiteAfter[6] __asm__("_standin_site_after") = {};
uint32_t SiteRuns __asm__("_standin_site_runs") = 0;

// Both declarations name the same assembly routine. The float one makes the compiler read the
// result from ST0, which the thunk leaves untouched; the integer one reads EAX, which the thunk
// reloads from the frame.
uint32_t CheckedThunkInt(CheckedCallFrame* frame) __asm__("_standin_checked_thunk");
float CheckedThunkFloat(CheckedCallFrame* frame) __asm__("_standin_checked_thunk");
void SiteSaveStub() __asm__("_standin_site_save");
void SiteExitCallFunction() __asm__("_standin_site_exit_cf");
void SiteExitProcessEvent() __asm__("_standin_site_exit_pe");
}

// The thunk's assembly hard-codes these offsets, so moving a field of CheckedCallFrame would make
// it read and write the wrong slots.
static_assert(offsetof(CheckedCallFrame, prev) == 16, "thunk layout");
static_assert(offsetof(CheckedCallFrame, fpuBefore) == 44, "thunk layout");
static_assert(offsetof(CheckedCallFrame, result) == 52, "thunk layout");

// cdecl (frame): pushes the arguments, loads the sentinels, calls with ECX = self, then records the
// registers and repairs ESP from the frame before touching the stack again. ST0 is left as the callee
// left it, so the same code serves float and integer results.
__asm__(R"(
    .intel_syntax noprefix
    .text
    .globl _standin_checked_thunk
_standin_checked_thunk:
    push ebp
    push ebx
    push esi
    push edi
    mov eax, [esp+20]
    mov edx, [_standin_checked_current]
    mov [eax+16], edx
    mov [_standin_checked_current], eax
    mov [eax+20], esp
    fnstsw word ptr [eax+44]
    mov ecx, [eax+8]
    mov edx, [eax+12]
    test ecx, ecx
    jz 2f
1:  push dword ptr [edx+ecx*4-4]
    dec ecx
    jnz 1b
2:  mov ebx, 0x5EB1B1B1
    mov esi, 0x5E515151
    mov edi, 0x5ED1D1D1
    mov ebp, 0x5EB9B9B9
    mov ecx, [eax+4]
    call dword ptr [eax]
    mov [_standin_checked_scratch], eax
    mov eax, [_standin_checked_current]
    mov [eax+24], esp
    mov [eax+28], ebx
    mov [eax+32], esi
    mov [eax+36], edi
    mov [eax+40], ebp
    fnstsw word ptr [eax+46]
    mov esp, [eax+20]
    pushfd
    pop dword ptr [eax+48]
    cld
    mov edx, [eax+16]
    mov [_standin_checked_current], edx
    mov edx, [_standin_checked_scratch]
    mov [eax+52], edx
    mov eax, edx
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret

    .globl _standin_site_save
_standin_site_save:
    mov [_standin_site_saved+4], ebx
    mov [_standin_site_saved+8], ebp
    mov [_standin_site_saved+12], esi
    mov [_standin_site_saved+16], edi
    fnstsw word ptr [_standin_site_saved+20]
    mov [_standin_site_saved], esp
    add dword ptr [_standin_site_saved], 4
    ret

    .macro SITE_RECORD
    mov [_standin_site_after+4], ebx
    mov [_standin_site_after+8], ebp
    mov [_standin_site_after+12], esi
    mov [_standin_site_after+16], edi
    fnstsw word ptr [_standin_site_after+20]
    mov [_standin_site_after], esp
    mov esp, [_standin_site_saved]
    mov ebx, [_standin_site_saved+4]
    mov ebp, [_standin_site_saved+8]
    mov esi, [_standin_site_saved+12]
    mov edi, [_standin_site_saved+16]
    cld
    inc dword ptr [_standin_site_runs]
    .endm

    .globl _standin_site_exit_cf
_standin_site_exit_cf:
    SITE_RECORD
    pop ebx
    pop ebp
    ret

    .globl _standin_site_exit_pe
_standin_site_exit_pe:
    SITE_RECORD
    pop ebp
    ret
    .att_syntax prefix
)");

namespace {

// Only the first eight faults are stored; FaultCount keeps counting past that.
constexpr uint32_t FaultsKept = 8;
ConventionFault Faults[FaultsKept];
uint32_t FaultCount = 0;  // game thread

// The x87 TOP field is bits 11 to 13 of the status word.
uint32_t FpuTop(uint32_t status) { return (status >> 11) & 7; }

// Fills a slot only while room is left; the detail is cut to fit 96 bytes including its
// terminator.
void Record(const char* site, uint32_t offset, const char* detail) {
    if (FaultCount < FaultsKept) {
        ConventionFault& fault = Faults[FaultCount];
        fault.frame = Engine.frames;
        fault.site = site;
        fault.offset = offset;
        std::snprintf(fault.detail, sizeof fault.detail, "%s", detail);
    }
    ++FaultCount;
}

// Names the first difference; "" when everything is as the convention demands.
void Describe(char* out, size_t size, uint32_t espBefore, uint32_t espAfter, const uint32_t expected[4],
              const uint32_t actual[4], uint32_t fpuExpectedTop, uint32_t fpuAfter, uint32_t flags) {
    static const char* const names[4] = {"ebx", "ebp", "esi", "edi"};
    out[0] = '\0';
    // ESP is compared first. Example: a callee that should pop two stack arguments but returns
    // with a plain ret leaves ESP 8 bytes low, which is reported as esp off by -8 bytes.
    if (espAfter != espBefore) {
        std::snprintf(out, size, "esp off by %d bytes", static_cast<int>(espAfter - espBefore));
        return;
    }
    // The registers are checked in the order ebx, ebp, esi, edi, and only the first change is
    // reported.
    for (int i = 0; i < 4; ++i) {
        if (actual[i] == expected[i]) continue;
        std::snprintf(out, size, "%s changed from %08lX to %08lX", names[i], static_cast<unsigned long>(expected[i]),
                      static_cast<unsigned long>(actual[i]));
        return;
    }
    if (FpuTop(fpuAfter) != fpuExpectedTop) {
        std::snprintf(out, size, "x87 stack top %lu, expected %lu", static_cast<unsigned long>(FpuTop(fpuAfter)),
                      static_cast<unsigned long>(fpuExpectedTop));
        return;
    }
    // 0x400 is the direction flag in EFLAGS.
    if (flags & 0x400) std::snprintf(out, size, "direction flag left set");
}

}  // namespace

// Both pass the frame to the thunk, which fills in the after fields that CheckCallFrame reads.
uint32_t RunCheckedInt(CheckedCallFrame& frame) { return CheckedThunkInt(&frame); }
float RunCheckedFloat(CheckedCallFrame& frame) { return CheckedThunkFloat(&frame); }

void CheckCallFrame(const CheckedCallFrame& frame, const char* site, uint32_t offset, bool floatResult) {
    const uint32_t expected[4] = {SentinelEbx, SentinelEbp, SentinelEsi, SentinelEdi};
    const uint32_t actual[4] = {frame.afterEbx, frame.afterEbp, frame.afterEsi, frame.afterEdi};
    // A float result is returned in ST0, so TOP should end one lower, modulo 8. Example: TOP 0
    // before a float call gives an expected 7; for an integer call it stays 0.
    const uint32_t top = (FpuTop(frame.fpuBefore) - (floatResult ? 1u : 0u)) & 7;
    char detail[96];
    Describe(detail, sizeof detail, frame.savedEsp, frame.afterEsp, expected, actual, top, frame.fpuAfter,
             frame.flagsAfter);
    if (detail[0]) Record(site, offset, detail);
}

// These return the stubs' plain addresses for the code that routes the call sites through them.
uint32_t SiteSaveAddress() { return FunctionAddress(&SiteSaveStub); }
uint32_t SiteExitAddress(bool callFunction) {
    return callFunction ? FunctionAddress(&SiteExitCallFunction) : FunctionAddress(&SiteExitProcessEvent);
}

// The expected ESP is SiteSaved[0], which the save stub stores as its own ESP plus 4, removing the
// return address pushed to call it. Flags are passed as 0, so the direction flag is not judged
// here; the exit stubs clear it.
void CheckSiteRun(bool callFunction) {
    const uint32_t expected[4] = {SiteSaved[1], SiteSaved[2], SiteSaved[3], SiteSaved[4]};
    const uint32_t actual[4] = {SiteAfter[1], SiteAfter[2], SiteAfter[3], SiteAfter[4]};
    char detail[96];
    Describe(detail, sizeof detail, SiteSaved[0], SiteAfter[0], expected, actual, FpuTop(SiteSaved[5]), SiteAfter[5], 0);
    if (detail[0]) Record("call site", callFunction ? CallFunctionCallSite : ProcessEventCallSite, detail);
}

uint32_t ConventionFaultCount() { return FaultCount; }

// Returns the whole array. When stored is given, *stored receives the count capped at eight, which
// is the number of valid entries.
const ConventionFault* ConventionFaults(uint32_t* stored) {
    if (stored) *stored = FaultCount < FaultsKept ? FaultCount : FaultsKept;
    return Faults;
}

}  // namespace standin
