// Header variants of the executable and "another plug-in" that hooked a slot or a call first.
#include <windows.h>

#include "EngineInternal.h"
#include "HostLayout.h"
#include "PageProtection.h"

namespace standin {

namespace {

// With 16-byte forwarders in a 4096-byte page, and the first slot holding the counter, at most 255
// forwarders fit.
constexpr uint32_t ForwarderSize = 16;
constexpr uint32_t ForwarderPageSize = 0x1000;

uint8_t* ForwarderPage = nullptr;     // the other plug-in's code: a call counter, then forwarders
uint32_t ForwardersUsed = 0;

struct ForeignHook {
    uint32_t address;    // slot, or call displacement (site + 1)
    uint32_t original;   // value before the other plug-in wrote it
};
// RemoveForeignHooks unwinds these from the end, so an address hooked twice ends up with its first
// original value.
ForeignHook ForeignHooks[64];         // in the order they were made
int ForeignHookCount = 0;

// Stores the address's current word before the caller overwrites it. Fails and sets the image
// error once 64 hooks are held.
bool RememberForeignHook(uint32_t address) {
    if (ForeignHookCount >= 64) {
        SetImageError("pre-hook: too many foreign hooks");
        return false;
    }
    ForeignHooks[ForeignHookCount++] = ForeignHook{address, At<uint32_t>(address)};
    return true;
}

// Returns the executable's own 32-bit NT headers, found through the PE header offset stored at
// 0x3C from the image base.
IMAGE_NT_HEADERS32* NtHeaders() {
    const uint32_t base = AddressOf(GetModuleHandleW(nullptr));
    return reinterpret_cast<IMAGE_NT_HEADERS32*>(static_cast<uintptr_t>(base + At<int32_t>(base + 0x3C)));
}

// Makes the header page writable, stores the field, then puts the previous protection back; the
// result of that restore is not checked.
bool WriteHeader(HeaderField field, uint32_t value) {
    IMAGE_NT_HEADERS32* nt = NtHeaders();
    DWORD previous = 0;
    if (!VirtualProtect(nt, sizeof *nt, PAGE_READWRITE, &previous)) {
        SetImageError("header: the header page cannot be made writable");
        return false;
    }
    switch (field) {
    case HeaderField::SizeOfImage: nt->OptionalHeader.SizeOfImage = value; break;
    case HeaderField::TimeDateStamp: nt->FileHeader.TimeDateStamp = value; break;
    case HeaderField::Machine: nt->FileHeader.Machine = static_cast<WORD>(value); break;
    }
    DWORD ignored = 0;
    VirtualProtect(nt, sizeof *nt, previous, &ignored);
    return true;
}

// A forwarder: inc dword [counter]; jmp target. Same registers and stack as the caller gave.
uint32_t MakeForwarder(uint32_t target) {
    // The page is allocated on the first call. While the allocation keeps failing, each call tries
    // again and returns 0 with an image error.
    if (!ForwarderPage) {
        ForwarderPage = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, ForwarderPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
        ForwardersUsed = 1;   // the first 16 bytes hold the counter
    }
    // Example: with ForwardersUsed at 255 the check computes 256 * 16 = 4096, which still fits; at
    // 256 it fails.
    if (!ForwarderPage || (ForwardersUsed + 1) * ForwarderSize > ForwarderPageSize) {
        SetImageError("pre-hook: no room for another forwarder");
        return 0;
    }
    // Every forwarder increments the same counter word at the start of the page, so
    // ForeignForwarderCalls counts all of them together.
    const uint32_t counter = AddressOf(ForwarderPage);
    const uint32_t at = counter + ForwardersUsed++ * ForwarderSize;
    // 0xFF 0x05 followed by the absolute counter address encodes inc dword [counter]; the jump
    // follows at byte 6.
    const uint8_t inc[2] = {0xFF, 0x05};
    WriteBytes(at, inc, 2);
    At<uint32_t>(at + 2) = counter;
    EmitJump(at + 6, target);
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(static_cast<uintptr_t>(at)), ForwarderSize);
    return at;
}

bool KnownSlot(uint32_t table, uint32_t offset) {
    if (table == PlayerInputVtable) return offset == SlotAxisAccumulate;
    if (table != ChaseCameraVtable) return false;
    const uint32_t slots[] = {SlotUpdateInput, SlotGetTweakYaw, SlotDisguiseDutching, SlotCombatRotation,
                              SlotInitialRotation, SlotKismetSetYaw, SlotGetNewCurvePosition,
                              SlotCurveCameraOffset, SlotCurvePoiOffset, SlotObstructionSpeed};
    for (uint32_t slot : slots)
        if (slot == offset) return true;
    return false;
}

}  // namespace

bool SetHeaderField(HeaderField field, uint32_t value) { return WriteHeader(field, value); }

// The && chain stops at the first write that fails, which leaves the later fields unrestored.
bool RestoreHeader() {
    return WriteHeader(HeaderField::SizeOfImage, ReferenceSizeOfImage) &&
           WriteHeader(HeaderField::TimeDateStamp, ReferenceTimeDateStamp) &&
           WriteHeader(HeaderField::Machine, ReferenceMachine);
}

// Only slots the engine calls are accepted. The forwarder jumps to the slot's current value, so
// calls still reach whatever the slot held. The old value is remembered before the slot is
// rewritten.
bool PreHookSlot(uint32_t tableAddress, uint32_t offset) {
    if (!ImageBuilt() || !KnownSlot(tableAddress, offset)) {
        SetImageError("pre-hook: not a slot the engine uses");
        return false;
    }
    const uint32_t forwarder = MakeForwarder(At<uint32_t>(tableAddress + offset));
    if (!forwarder || !RememberForeignHook(tableAddress + offset)) return false;
    PatchHostWord(tableAddress + offset, forwarder);
    return true;
}

// Requires a rel32 call (opcode 0xE8) at one of the two executor sites. The new displacement is
// relative to the end of the 5-byte instruction: forwarder - (site + 5).
bool PreRedirectCallSite(uint32_t site) {
    if (!ImageBuilt() || (site != CallFunctionCallSite && site != ProcessEventCallSite) || At<uint8_t>(site) != 0xE8) {
        SetImageError("pre-redirect: not a call site of the script executor");
        return false;
    }
    const uint32_t forwarder = MakeForwarder(RelativeTarget(site));
    if (!forwarder || !RememberForeignHook(site + 1)) return false;
    PatchHostWord(site + 1, forwarder - (site + 5));
    return true;
}

void RemoveForeignHooks() {
    while (ForeignHookCount > 0) {
        const ForeignHook& hook = ForeignHooks[--ForeignHookCount];
        PatchHostWord(hook.address, hook.original);
    }
}

uint32_t ForeignForwarderCalls() { return ForwarderPage ? At<uint32_t>(AddressOf(ForwarderPage)) : 0; }

}  // namespace standin
