// The plug-in's guarded read (the dump's copies, the name reader), under the platform's real fault
// delivery: every unreadable byte is a false result and never a crash, whatever code the fault arrives with.
#include <doctest/doctest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "dump/SafeRead.h"
#include "fix/AimNames.h"
#include "verify/GuardedRead.h"

namespace {

volatile bool ForeignFaultCaught = false;
// Stands for the game's own handler: skips the test's 2-byte "mov eax, [ecx]".
LONG CALLBACK ForeignHandler(EXCEPTION_POINTERS* info) {
    ForeignFaultCaught = true;
    info->ContextRecord->Eip += 2;
    return EXCEPTION_CONTINUE_EXECUTION;
}

uint32_t AddressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Two committed pages, the second one made unreadable; released at the end of the scope.
struct PageEdge {
    uint8_t* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x2000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    PageEdge() {
        REQUIRE(base != nullptr);
        for (int i = 0; i < 0x1000; ++i) base[i] = static_cast<uint8_t>(i);
        DWORD old = 0;
        REQUIRE(VirtualProtect(base + 0x1000, 0x1000, PAGE_NOACCESS, &old));
    }
    ~PageEdge() { VirtualFree(base, 0, MEM_RELEASE); }
    uint32_t Hole() const { return AddressOf(base + 0x1000); }
};

}  // namespace

TEST_CASE("guarded read: readable bytes copy, every kind of unreadable address is false and the process lives") {
    PageEdge edge;
    uint8_t out[16];

    std::memset(out, 0xCC, sizeof out);
    CHECK(SafeRead(out, AddressOf(edge.base + 0x20), 16));
    CHECK(out[0] == 0x20);
    CHECK(out[15] == 0x2F);

    struct Case { const char* what; uint32_t address; size_t length; };
    const Case unreadable[] = {
        {"no-access page", edge.Hole(), 4},
        {"row running into the no-access page", edge.Hole() - 8, 16},
        {"null", 0, 4},
        {"just below 64 KB", 0xFFFC, 4},
        {"never mapped (kernel half)", 0xDEAD0000u, 4},
        {"never mapped", 0xFFFF1000u, 4},
    };
    for (const Case& c : unreadable) {
        CAPTURE(c.what);
        std::memset(out, 0xCC, sizeof out);
        CHECK_FALSE(SafeRead(out, c.address, c.length));
    }
    // The part before the fault was copied: callers preset their destination for this reason.
    std::memset(out, 0xCC, sizeof out);
    CHECK_FALSE(SafeRead(out, edge.Hole() - 8, 16));
    CHECK(out[0] == 0xF8);
    CHECK(out[7] == 0xFF);

    // Many faults in a row leave the handler and the stack as they were.
    int failures = 0;
    for (int i = 0; i < 200; ++i) failures += SafeRead(out, edge.Hole() + static_cast<uint32_t>(i) * 4, 4) ? 0 : 1;
    CHECK(failures == 200);
    CHECK(SafeRead(out, AddressOf(edge.base), 4));
}

TEST_CASE("guarded read: a fault outside the guarded copy is not swallowed") {
    // A fault raised by other code on this thread must reach that code's own handler.
    PageEdge edge;
    ForeignFaultCaught = false;
    uint8_t dummy;
    CHECK_FALSE(SafeRead(&dummy, edge.Hole(), 1));  // a guarded read that faulted came before the foreign fault
    // Registered after the guarded read: a vectored handler runs ahead of any guard frame, and this one
    // would take every fault as its own.
    PVOID own = AddVectoredExceptionHandler(0, ForeignHandler);
    uint32_t hole = edge.Hole();
    asm volatile("mov (%%ecx), %%eax" : : "c"(hole) : "eax", "memory");
    RemoveVectoredExceptionHandler(own);
    CHECK(ForeignFaultCaught);
}

namespace {

// Stands for the fault codes a read can raise on Windows but not under emulation (a guard page, an
// in-page error, a misaligned access): rewrites the code of the next fault before any frame sees it.
volatile DWORD RewriteTo = 0;
LONG CALLBACK RewriteFaultCode(EXCEPTION_POINTERS* info) {
    if (RewriteTo != 0) {
        info->ExceptionRecord->ExceptionCode = RewriteTo;
        RewriteTo = 0;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void RaiseInside(void* context) { RaiseException(*static_cast<const DWORD*>(context), 0, 0, nullptr); }

}  // namespace

TEST_CASE("guarded read: any exception raised inside the guarded work ends it with false, whatever its code") {
    PageEdge edge;
    PVOID rewriter = AddVectoredExceptionHandler(1, RewriteFaultCode);
    REQUIRE(rewriter != nullptr);
    struct Case {
        const char* what;
        DWORD code;
    };
    const Case cases[] = {
        {"access violation", 0xC0000005}, {"illegal instruction (a read fault under qemu)", 0xC000001D},
        {"guard page", 0x80000001},       {"in-page error", 0xC0000006},
        {"misaligned access", 0x80000002}, {"privileged instruction", 0xC0000096},
    };
    // A name table of one entry that lies on the unreadable page.
    const uint32_t names[1] = {edge.Hole()};
    for (const Case& c : cases) {
        CAPTURE(c.what);
        uint8_t out[4];
        RewriteTo = c.code;
        CHECK_FALSE(SafeRead(out, edge.Hole(), sizeof out));
        char text[16] = "x";
        RewriteTo = c.code;
        CHECK_FALSE(ReadNameText(names, 0, text, sizeof text));
        CHECK(text[0] == '\0');
        RewriteTo = 0;
        CHECK_FALSE(RunGuarded(&RaiseInside, const_cast<DWORD*>(&c.code)));
    }
    RewriteTo = 0;
    RemoveVectoredExceptionHandler(rewriter);
    uint8_t after[4];
    CHECK(SafeRead(after, AddressOf(edge.base), sizeof after));  // the guard works as before afterwards
}

namespace {

volatile LONG FaultsSeen = 0;
LONG CALLBACK CountFaults(EXCEPTION_POINTERS*) {
    InterlockedIncrement(&FaultsSeen);
    return EXCEPTION_CONTINUE_SEARCH;
}

uint32_t ChainHead() {
    uint32_t head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

// Work that leaves three values on the x87 stack, then faults reading the address in its context.
extern "C" void __cdecl X87WorkThatFaults(void* address);
asm(R"(
    .text
    .globl _X87WorkThatFaults
_X87WorkThatFaults:
    fld1
    fldpi
    fldz
    movl 4(%esp), %eax
    movl (%eax), %eax
    fstp %st(0)
    fstp %st(0)
    fstp %st(0)
    ret
)");

uint16_t X87TagWord() {
    uint8_t environment[28];
    asm volatile("fnstenv %0" : "=m"(environment));
    uint16_t tags;
    std::memcpy(&tags, environment + 8, sizeof tags);
    asm volatile("fldcw %0" : : "m"(environment[0]));  // fnstenv masks exceptions; put the control word back
    return tags;
}

}  // namespace

TEST_CASE("guarded read: after a fault no frame stays on the chain and the x87 stack is empty; low addresses never fault") {
    PageEdge edge;
    void* hole = reinterpret_cast<void*>(static_cast<uintptr_t>(edge.Hole()));
    const uint32_t head = ChainHead();
    REQUIRE(X87TagWord() == 0xFFFF);
    CHECK_FALSE(RunGuarded(&X87WorkThatFaults, hole));
    CHECK(ChainHead() == head);         // the guard's frame is gone: a later fault reaches the frames before it
    CHECK(X87TagWord() == 0xFFFF);      // the work's three values did not stay behind
    uint8_t out[4];
    CHECK_FALSE(GuardedCopy(out, hole, sizeof out));
    CHECK(ChainHead() == head);

    // A field of a null object: refused before any read, so no exception is raised at all.
    PVOID counter = AddVectoredExceptionHandler(1, CountFaults);
    FaultsSeen = 0;
    CHECK_FALSE(GuardedCopy(out, reinterpret_cast<const void*>(0x24), sizeof out));
    CHECK_FALSE(GuardedCopy(out, reinterpret_cast<const void*>(0xFFFC), sizeof out));
    CHECK(FaultsSeen == 0);
    CHECK_FALSE(GuardedCopy(out, hole, sizeof out));
    CHECK(FaultsSeen >= 1);  // the counter does see real faults
    RemoveVectoredExceptionHandler(counter);
}
