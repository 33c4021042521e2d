// The aiming hook's entry code and the aim-name search, run inside the stand-in's image: the hook keeps
// ProcessInternal's calling convention on every path, and the search reads the engine's real name
// table, slice by slice, through null, garbage and unreadable entries.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "BreakageScope.h"
#include "StandinImageShared.h"
#include "fix/AimNames.h"
#include "fix/AimingHook.h"
#include "fix/FixState.h"

using namespace standin;

namespace {

// Registers as a call through a thiscall site leaves them.
struct RegistersAfter {
    uint32_t eax, ebx, esi, edi, ebp, esp;
};

// What the registers held before the call; the callee must give back all but EAX, ECX and EDX.
constexpr uint32_t MarkEbx = 0xB0B0B0B1, MarkEsi = 0x51515152, MarkEdi = 0xD1D1D1D3, MarkEbp = 0xBEBE0004;

// Stands in for ProcessInternal's body: a known EAX that the caller must see unchanged.
constexpr uint32_t EngineEax = 0x5EED1234;

}  // namespace

extern "C" {
RegistersAfter ConventionAfter{};
uint32_t ConventionEspBefore = 0;
void __cdecl CallThiscallWithMarks(uint32_t function, uint32_t object, uint32_t frame, void* result);
void MarkedProcessInternalBody();
}

// Pushes frame and result, object in ECX, marked callee-saved registers; stores what comes back.
asm(R"(
    .text
    .globl _CallThiscallWithMarks
_CallThiscallWithMarks:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %eax
    movl 24(%esp), %ecx
    pushl 32(%esp)
    pushl 32(%esp)
    movl %esp, _ConventionEspBefore
    addl $8, _ConventionEspBefore
    movl $0xB0B0B0B1, %ebx
    movl $0x51515152, %esi
    movl $0xD1D1D1D3, %edi
    movl $0xBEBE0004, %ebp
    call *%eax
    movl %eax, _ConventionAfter
    movl %ebx, _ConventionAfter+4
    movl %esi, _ConventionAfter+8
    movl %edi, _ConventionAfter+12
    movl %ebp, _ConventionAfter+16
    movl %esp, _ConventionAfter+20
    movl _ConventionEspBefore, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .globl _MarkedProcessInternalBody
_MarkedProcessInternalBody:
    movl $0x5EED1234, %eax
    movl $0xEDEDEDED, %edx
    ret $8
)");

namespace {

constexpr uint32_t EngineProcessInternal = 0x570400;
constexpr uint32_t BodyJump = EngineProcessInternal + 34 + 6;   // after the prologue and its undo: jmp rel32

struct ScriptFrame {
    alignas(16) uint8_t block[0x80] = {};
    alignas(16) uint8_t locals[64] = {};
    uint8_t result[16] = {};
    uint32_t Address() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)); }
    ScriptFrame(uint32_t node, uint32_t object, float dt) {
        std::memcpy(locals, &dt, sizeof dt);
        HostAt<uint32_t>(Address() + 0x10) = node;
        HostAt<uint32_t>(Address() + 0x14) = object;
        HostAt<uint32_t>(Address() + 0x1C) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(locals));
    }
};

RegistersAfter Call(uint32_t function, uint32_t object, uint32_t node) {
    ScriptFrame frame(node, object, 1.0f / 60.0f);
    CallThiscallWithMarks(function, object, frame.Address(), frame.result);
    return ConventionAfter;
}

void ResetAimNames() {
    for (auto& index : AimNameIndices) index.store(AimNameUnknown);
    AimNameScanNext = 0;
}

std::string Search(size_t capacity) {
    char text[256];
    std::memset(text, 'x', sizeof text);
    FindAimNames(text, capacity);
    return text;
}

// Faults raised on this thread while a test counts them; the guard frames still handle each one.
int FaultsSeen = 0;
DWORD CountingThread = 0;
LONG CALLBACK CountFaults(EXCEPTION_POINTERS*) {
    if (GetCurrentThreadId() == CountingThread) ++FaultsSeen;
    return EXCEPTION_CONTINUE_SEARCH;
}

const char* NameOf(uint32_t object) {
    const uint32_t entry = HostAt<uint32_t>(HostAt<uint32_t>(0x242B954) + 4 * HostAt<uint32_t>(object + 0x28));
    return entry ? reinterpret_cast<const char*>(static_cast<uintptr_t>(entry + 0x10)) : "";
}

// The object called name whose Outer is called outerName, from the engine's object table.
uint32_t FunctionOf(const char* name, const char* outerName) {
    const uint32_t slots = HostAt<uint32_t>(0x242B984);
    const int32_t count = HostAt<int32_t>(0x242B988);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t object = HostAt<uint32_t>(slots + 4 * static_cast<uint32_t>(i));
        if (!object || !HostAt<uint32_t>(object + 0x24) || std::strcmp(NameOf(object), name) != 0) continue;
        if (std::strcmp(NameOf(HostAt<uint32_t>(object + 0x24)), outerName) == 0) return object;
    }
    return 0;
}

}  // namespace

TEST_CASE("aiming hook: every path returns with ProcessInternal's EAX, stack and callee-saved registers") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    ResetAimNames();
    AimNameIndices[AimNameUpdate].store(o.nameIndexUpdate);
    AimNameIndices[AimNameZBAimer].store(o.nameIndexAimer[0]);
    REQUIRE(CurrentSettings.load() == nullptr);   // the aimer path then stops at its first gate
    const uint32_t hook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ProcessInternalHook));

    struct Case {
        const char* what;
        uint32_t object;
        uint32_t node;
    };
    const Case cases[] = {
        {"an unrelated script function (no Node name match)", o.playerController, FunctionOf("Tick", "ZBPlayerController")},
        {"\"Update\" of another class (name match, class refused)", o.chaseCamera[0], FunctionOf("Update", "QRCam_Chase")},
        {"the aimer's \"Update\" (every check passed, settings gate)", o.aimer[0], o.updateFunction[0]},
    };
    REQUIRE(HostAt<uint8_t>(BodyJump) == 0xE9);
    const uint32_t body = HostAt<uint32_t>(BodyJump + 1);
    PatchHostWord(BodyJump + 1, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&MarkedProcessInternalBody)) - (BodyJump + 5));
    for (const Case& c : cases) {
        CAPTURE(c.what);
        REQUIRE(c.node != 0);   // the engine's prologue reads the Node's function flags
        const RegistersAfter direct = Call(EngineProcessInternal, c.object, c.node);
        const RegistersAfter hooked = Call(hook, c.object, c.node);
        CHECK(direct.eax == EngineEax);
        CHECK(hooked.eax == EngineEax);
        CHECK(hooked.esp == ConventionEspBefore);   // 8 bytes of arguments popped, nothing more
        CHECK(hooked.ebx == MarkEbx);
        CHECK(hooked.esi == MarkEsi);
        CHECK(hooked.edi == MarkEdi);
        CHECK(hooked.ebp == MarkEbp);
    }
    PatchHostWord(BodyJump + 1, body);
    ResetAimNames();
}

TEST_CASE("aim-name search: the engine's table, the text of what one call found, pieces that do not fit") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    const int32_t count = HostAt<int32_t>(0x242B958);
    const std::string expected = "Update=" + std::to_string(o.nameIndexUpdate) + ", ZBHijackAimer=" +
                                 std::to_string(o.nameIndexAimer[0]) + ", DLC1HijackAimer=" +
                                 std::to_string(o.nameIndexAimer[1]) + ", ZBMovementType_Tobrin_Takedown=" +
                                 std::to_string(o.nameIndexTakedown);

    ResetAimNames();
    CHECK(Search(256) == expected);
    CHECK(AimNameScanNext == count);
    CHECK(AimNameIndices[AimNameTakedown].load() == o.nameIndexTakedown);
    CHECK(Search(256).empty());                  // all known: nothing read, nothing to report
    CHECK(AimNameScanNext == count);

    // Each piece is kept whole or not at all; the indices are stored either way.
    const size_t first = std::string("Update=") .size() + std::to_string(o.nameIndexUpdate).size();
    const struct {
        size_t capacity;
        std::string text;
    } small[] = {
        {first, ""},                              // "Update=78" needs first + 1 bytes
        {first + 1, expected.substr(0, first)},
        {first + 18, expected.substr(0, first)},  // ", ZBHijackAimer=79" is 18 characters: one short
        {first + 19, expected.substr(0, first + 18)},
    };
    for (const auto& c : small) {
        CAPTURE(c.capacity);
        ResetAimNames();
        CHECK(Search(c.capacity) == c.text);
        for (const auto& index : AimNameIndices) CHECK(index.load() >= 0);
    }

    // Names that read as plain ASCII through "?" for anything else, and entries that cannot match.
    char text[64];
    const uint32_t* data = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(HostAt<uint32_t>(0x242B954)));
    REQUIRE(ReadNameText(data, o.nameIndexUpdate, text, sizeof text));
    CHECK(std::string(text) == "Update");
    REQUIRE(ReadNameText(data, o.nameIndexUpdate, text, 4));
    CHECK(std::string(text) == "Upd");
    ResetAimNames();
}

TEST_CASE("aim-name search: null, garbage and unreadable name entries are skipped, the search goes on") {
    RequireStandinImage();
    const HostObjects o = GetHostObjects();
    const TableDamage kinds[] = {TableDamage::NullNameEntries, TableDamage::GarbageNameEntries,
                                 TableDamage::UnreadableNameEntry, TableDamage::UnreadableNamesPage};
    for (TableDamage kind : kinds) {
        CAPTURE(static_cast<int>(kind));
        breakage::DamagedTables damaged;
        REQUIRE(damaged.Damage(kind));
        ResetAimNames();
        char text[256] = {};
        // Each call stops after AimNameFaultsPerPass faults (a garbage entry is one): a few calls read it all.
        bool found = false;
        for (int calls = 0; calls < 20 && AimNameIndices[AimNameTakedown].load() < 0; ++calls)
            found = FindAimNames(text, sizeof text) || found;
        CHECK(found);
        CHECK(AimNameScanNext > o.nameIndexTakedown);
        CHECK(AimNameIndices[AimNameUpdate].load() == o.nameIndexUpdate);
        CHECK(AimNameIndices[AimNameTakedown].load() == o.nameIndexTakedown);
    }

    // A count far beyond the array (2000000): one call reads its 50000 entries, garbage and all.
    breakage::DamagedTables tooLarge;
    REQUIRE(tooLarge.Damage(TableDamage::NamesCountTooLarge));
    ResetAimNames();
    char text[256] = {};
    CHECK(FindAimNames(text, sizeof text));
    CHECK(AimNameScanNext == AimNamesPerPass);
    tooLarge.Restore();

    // A count that runs past the array into pages that are not there: a fault costs a whole exception
    // dispatch, so one call takes at most AimNameFaultsPerPass of them and skips a faulting slot's whole
    // page; the calls still come to the end of the claimed count, with every name found on the way.
    {
        constexpr uint32_t Page = 0x1000, MissingPages = 2 * AimNameFaultsPerPass + 8;
        const int32_t realCount = HostAt<int32_t>(0x242B958);
        const uint32_t committed = (static_cast<uint32_t>(realCount) * 4 + Page - 1) & ~(Page - 1);
        void* table = VirtualAlloc(nullptr, committed + MissingPages * Page, MEM_RESERVE, PAGE_NOACCESS);
        REQUIRE(table != nullptr);
        REQUIRE(VirtualAlloc(table, committed, MEM_COMMIT, PAGE_READWRITE) != nullptr);
        std::memcpy(table, reinterpret_cast<const void*>(static_cast<uintptr_t>(HostAt<uint32_t>(0x242B954))),
                    static_cast<size_t>(realCount) * 4);
        static_cast<uint32_t*>(table)[o.nameIndexTakedown] = 0;  // one name missing: the search goes on to the end
        breakage::SavedHostWords nameTable{0x242B954, 0x242B958};
        const int32_t claimed = static_cast<int32_t>((committed + MissingPages * Page) / 4);
        HostAt<uint32_t>(0x242B954) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(table));
        FaultsSeen = 0;
        CountingThread = GetCurrentThreadId();
        PVOID counter = AddVectoredExceptionHandler(1, CountFaults);
        ResetAimNames();
        HostAt<int32_t>(0x242B958) = realCount;
        FindAimNames(text, sizeof text);  // the real entries first: their own faults are not the missing pages'
        const int realFaults = FaultsSeen;
        HostAt<int32_t>(0x242B958) = claimed;
        int worstCall = 0;
        int32_t before = AimNameScanNext;
        for (int calls = 0; calls < 100 && AimNameScanNext < claimed; ++calls) {
            const int faultsBefore = FaultsSeen;
            FindAimNames(text, sizeof text);
            worstCall = std::max(worstCall, FaultsSeen - faultsBefore);
            CHECK(AimNameScanNext > before);  // every call gets on
            before = AimNameScanNext;
        }
        RemoveVectoredExceptionHandler(counter);
        nameTable.Restore();   // the data pointer and the real count, before the copy goes
        VirtualFree(table, 0, MEM_RELEASE);
        CHECK(AimNameScanNext == claimed);
        CHECK(worstCall <= AimNameFaultsPerPass);
        CHECK(FaultsSeen - realFaults == static_cast<int>(MissingPages));  // one per missing page
        CHECK(AimNameIndices[AimNameUpdate].load() == o.nameIndexUpdate);
        CHECK(AimNameIndices[AimNameTakedown].load() == AimNameUnknown);
    }

    // No data, or a count above 4000000 taken unsigned: nothing is read, the next call starts over.
    const int32_t count = HostAt<int32_t>(0x242B958);
    const struct {
        const char* what;
        bool nullData;
        int32_t count;
    } refused[] = {{"null data", true, count}, {"4000001 names", false, 4000001}, {"negative count", false, -1}};
    for (const auto& c : refused) {
        CAPTURE(c.what);
        breakage::DamagedTables damaged;
        if (c.nullData) REQUIRE(damaged.Damage(TableDamage::NamesDataNull));
        HostAt<int32_t>(0x242B958) = c.count;
        ResetAimNames();
        std::strcpy(text, "x");
        const bool news = FindAimNames(text, sizeof text);
        CHECK_FALSE(news);
        CHECK(text[0] == '\0');
        CHECK(AimNameScanNext == 0);
        HostAt<int32_t>(0x242B958) = count;
    }
    ResetAimNames();
}
