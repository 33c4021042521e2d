// The installer inside the stand-in's image: which of the eleven rows it patches, in which order it
// gives up, and the status text it leaves, with "another plug-in" holding chosen rows beforehand.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "CallChecks.h"
#include "FrameProbe.h"
#include "FixRows.h"
#include "ImportPatch.h"
#include "StandinImageShared.h"
#include "fix/FixState.h"
#include "fix/PatchInstaller.h"

namespace {

// Puts "another plug-in" in row `number` (1 to 11) before the installer runs. A call site gets a
// foreign redirect, and a slot gets a foreign hook through its table and byte offset.
void PreHook(int number) {
    const Row& row = Rows[number - 1];
    if (row.callSite) {
        REQUIRE(standin::PreRedirectCallSite(row.address));
    } else {
        // Row 9 is the only slot in the input table and the others sit in the chase table. So row
        // 1 at ChaseTable + 0x130 becomes offset 0x130, and row 9 at InputTable + 0x148 becomes
        // offset 0x148.
        const uint32_t table = row.number == 9 ? InputTable : ChaseTable;
        REQUIRE(standin::PreHookSlot(table, row.address - table));
    }
}

// The status of a full install has one entry for each of the six groups that the eleven rows form,
// in the order the installer reports them.
const std::string AllHooked =
    "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
    "axis accumulate hooked, aimer hooked";

}  // namespace

TEST_CASE("installer: rows refused by another plug-in and what stays stock, hooked or foreign") {
    RequireStandinImage();
    struct Case {
        const char* name;
        std::vector<int> preHooked;  // rows another plug-in holds
        bool result;
        std::vector<int> hooked;     // rows that must now hold our hooks; all others keep what they had
        std::string status;          // full text (buffer large enough)
    };
    // In these cases, refusing row 1 or row 3 leaves row 9 unattempted and makes the result false.
    // Refusals within the automatic moves (rows 4 to 8) or the aimer (rows 10 and 11) still return
    // true.
    const Case cases[] = {
        {"all rows stock", {}, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, AllHooked},
        {"row 1 refused: row 9 is not attempted", {1}, false, {2, 3, 4, 5, 6, 7, 8, 10, 11},
         "updateInput NOT hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
         "axis accumulate NOT hooked (mouse stays on the stock path), aimer hooked"},
        {"row 6 refused: rows 4 and 5 stay, 7 and 8 are not attempted", {6}, true, {1, 2, 3, 4, 5, 9, 10, 11},
         "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves NOT all hooked "
         "(their switches do nothing), axis accumulate hooked, aimer hooked"},
        {"row 10 refused: row 11 is not attempted", {10}, true, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
         "axis accumulate hooked, aimer NOT hooked (aiming stays stock)"},
        {"row 11 refused: row 10 stays redirected", {11}, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
         "axis accumulate hooked, aimer NOT hooked (aiming stays stock)"},
        {"row 3 refused: no capture without the pitch hook", {3}, false, {1, 2, 4, 5, 6, 7, 8, 10, 11},
         "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition NOT hooked, automatic moves hooked, "
         "axis accumulate NOT hooked (mouse stays on the stock path), aimer hooked"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // It is destroyed at the end of each pass, so every case starts from stock rows with no
        // foreign hooks.
        StockRowsAfterwards restore;
        for (int number : c.preHooked) PreHook(number);
        uint32_t before[11];
        // Taken after the pre-hooks, so a refused row's baseline is the foreign value, not stock.
        for (const Row& row : Rows) before[row.number - 1] = Current(row);

        char status[512];
        // Filled with 'x' so that text the installer did not write or terminate cannot match the
        // expected status by chance.
        std::memset(status, 'x', sizeof status);
        CHECK(InstallFix(status, sizeof status) == c.result);
        CHECK(std::string(status) == c.status);
        for (const Row& row : Rows) {
            CAPTURE(row.number);
            const bool shouldHook = std::find(c.hooked.begin(), c.hooked.end(), row.number) != c.hooked.end();
            if (shouldHook) {
                // A hooked row differs from its baseline, whether that baseline was stock or
                // foreign.
                CHECK(Current(row) != before[row.number - 1]);
            } else {
                // A row left alone keeps exactly what it had, foreign or stock.
                CHECK(Current(row) == before[row.number - 1]);
            }
        }
        // Both call sites lead to the same hook.
        if (c.result && c.hooked.size() == 11) CHECK(Current(Rows[9]) == Current(Rows[10]));
    }
}

namespace {

// VirtualProtect of this program, watched: what each call found and asked for, and "another plug-in"
// writing one row in the moment between the installer's check of the row and its exchange.
using ProtectFn = BOOL(WINAPI*)(LPVOID, SIZE_T, DWORD, PDWORD);
ProtectFn RealProtect = nullptr;
int RacingRow = 0;           // row the other plug-in takes when the installer makes it writable; 0: none
bool RacingWriteDone = false;
uint32_t RacingValue = 0;    // what the other plug-in left in its row
struct ProtectCall {
    uint32_t address;
    DWORD found;  // the page's protection before the call
    DWORD asked;
};
// Only the first 64 calls are kept; later ones are still forwarded to the real function.
ProtectCall ProtectCalls[64];
int ProtectCallCount = 0;

// Records the call, does the racing write if the address is the racing row's, and only then
// forwards. The installer's exchange therefore meets a row that changed after its check.
BOOL WINAPI WatchingProtect(LPVOID address, SIZE_T size, DWORD protection, PDWORD old) {
    MEMORY_BASIC_INFORMATION page{};
    // Queried before forwarding, so `found` is the protection this call replaces.
    VirtualQuery(address, &page, sizeof page);
    // Truncated to 32 bits so it compares directly with the rows' addresses.
    const uint32_t at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
    if (ProtectCallCount < 64) ProtectCalls[ProtectCallCount++] = ProtectCall{at, page.Protect, protection};
    if (RacingRow != 0 && at == Rows[RacingRow - 1].address) {
        const Row& row = Rows[RacingRow - 1];
        // Cleared before the write so the write happens once per case, even if the foreign write
        // itself calls VirtualProtect.
        RacingRow = 0;
        RacingWriteDone = row.callSite ? standin::PreRedirectCallSite(row.address)
                                       : standin::PreHookSlot(row.number == 9 ? InputTable : ChaseTable,
                                                              row.address - (row.number == 9 ? InputTable : ChaseTable));
        // Read right after the foreign write, so the test can later find it unchanged by the
        // installer.
        RacingValue = Current(row);
    }
    return RealProtect(address, size, protection, old);
}

// For its scope, this program's VirtualProtect goes through WatchingProtect, with an empty record
// and no racing write done yet.
struct WatchedProtect {
    WatchedProtect() {
        RealProtect = reinterpret_cast<ProtectFn>(RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualProtect",
                                                                 reinterpret_cast<void*>(&WatchingProtect)));
        const bool redirected = RealProtect != nullptr;
        REQUIRE(redirected);
        ProtectCallCount = 0;
        RacingWriteDone = false;
    }
    ~WatchedProtect() {
        RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "VirtualProtect", reinterpret_cast<void*>(RealProtect));
        // Cleared in case the installer never protected that row, so no later test gets a stray
        // racing write.
        RacingRow = 0;
    }
};

// A page counts as executable if its protection holds any of these four bits.
constexpr DWORD Executable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

TEST_CASE("installer: a row another plug-in writes during the patch keeps its value and is refused") {
    RequireStandinImage();
    struct Case {
        int racingRow;
        bool result;
        std::vector<int> hooked;
        std::string status;
    };
    const Case cases[] = {
        {1, false, {2, 3, 4, 5, 6, 7, 8, 10, 11},
         "updateInput NOT hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
         "axis accumulate NOT hooked (mouse stays on the stock path), aimer hooked"},
        {9, false, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11},
         "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
         "axis accumulate NOT hooked (mouse stays on the stock path), aimer hooked"},
        {10, true, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
         "axis accumulate hooked, aimer NOT hooked (aiming stays stock)"},
        {11, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves hooked, "
         "axis accumulate hooked, aimer NOT hooked (aiming stays stock)"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.racingRow);
        StockRowsAfterwards restore;
        char status[256];
        bool result = false;
        {
            WatchedProtect watch;
            RacingRow = c.racingRow;
            result = InstallFix(status, sizeof status);
            // Without the foreign write, the case would test nothing.
            CHECK(RacingWriteDone);
        }
        CHECK(result == c.result);
        CHECK(std::string(status) == c.status);
        // The foreign value differs from stock, so the checks below can tell that the installer
        // left it alone.
        CHECK(RacingValue != Rows[c.racingRow - 1].stock);
        for (const Row& row : Rows) {
            CAPTURE(row.number);
            const bool shouldHook = std::find(c.hooked.begin(), c.hooked.end(), row.number) != c.hooked.end();
            // The racing row keeps the foreign value. With no pre-hooks, every other row differs
            // from stock exactly when it is hooked.
            if (row.number == c.racingRow) CHECK(Current(row) == RacingValue);
            else CHECK((Current(row) != row.stock) == shouldHook);
        }
    }
}

TEST_CASE("installer: a page that may run code keeps execute while a row is written, and its protection after") {
    RequireStandinImage();
    StockRowsAfterwards restore;
    char status[256];
    {
        WatchedProtect watch;
        REQUIRE(InstallFix(status, sizeof status));
    }
    // Eleven rows, each made writable and then put back, give at least 22 calls.
    REQUIRE(ProtectCallCount >= 22);  // each of the eleven rows: made writable, then put back
    for (int i = 0; i < ProtectCallCount; ++i) {
        const ProtectCall& call = ProtectCalls[i];
        CAPTURE(call.address);
        CAPTURE(call.found);
        CAPTURE(call.asked);
        // A page found executable must also be asked for execute. For example, PAGE_EXECUTE_READ
        // to PAGE_EXECUTE_READWRITE passes, but PAGE_EXECUTE_READ to PAGE_READWRITE fails.
        if ((call.found & Executable) != 0) CHECK((call.asked & Executable) != 0);
    }
    // Every page ends with the protection it had before the installer came.
    for (const Row& row : Rows) {
        CAPTURE(row.number);
        DWORD before = 0;
        // The first call at the row's address found the page's protection before the installer
        // changed it.
        for (int i = 0; i < ProtectCallCount; ++i)
            if (ProtectCalls[i].address == row.address) {
                before = ProtectCalls[i].found;
                break;
            }
        MEMORY_BASIC_INFORMATION page{};
        REQUIRE(VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(row.address)), &page, sizeof page) != 0);
        // Each page ends with the protection that first call found.
        CHECK(page.Protect == before);
    }
}

TEST_CASE("installer: a second run finds its own hooks, changes nothing and says so in 191 characters") {
    RequireStandinImage();
    StockRowsAfterwards restore;
    char status[192];
    // A first run from stock hooks every row, and the full status fits in 192 bytes.
    REQUIRE(InstallFix(status, sizeof status));
    CHECK(std::string(status) == AllHooked);
    uint32_t first[11];
    for (const Row& row : Rows) first[row.number - 1] = Current(row);

    std::memset(status, 'x', sizeof status);
    // On the second run every row already holds our hook. Each group is then reported NOT hooked
    // and the result is false.
    CHECK_FALSE(InstallFix(status, sizeof status));
    const std::string every =
        "updateInput NOT hooked, GetTweakYaw NOT hooked, getNewCurvePosition NOT hooked, automatic moves NOT all "
        "hooked (their switches do nothing), axis accumulate NOT hooked (mouse stays on the stock path), aimer NOT "
        "hooked (aiming stays stock)";
    // 237 characters do not fit; 191 characters plus the terminator fill the 192-byte buffer.
    REQUIRE(every.size() == 237);
    CHECK(std::string(status) == every.substr(0, 191));
    // The second run leaves each row exactly as the first run left it.
    for (const Row& row : Rows) CHECK(Current(row) == first[row.number - 1]);
}

TEST_CASE("installer: the 200-character status of two failed groups is cut to the monitor's 192-byte buffer") {
    RequireStandinImage();
    StockRowsAfterwards restore;
    // Row 6 fails the automatic moves and row 9 fails the axis accumulate. Together they give a
    // 200-character status and a false result.
    PreHook(6);
    PreHook(9);
    const std::string full =
        "updateInput hooked, GetTweakYaw hooked, getNewCurvePosition hooked, automatic moves NOT all hooked (their "
        "switches do nothing), axis accumulate NOT hooked (mouse stays on the stock path), aimer hooked";
    REQUIRE(full.size() == 200);
    // One byte more than the size passed below. That last byte stays 'x' to show nothing is
    // written past 192 bytes.
    char status[193];
    std::memset(status, 'x', sizeof status);
    CHECK_FALSE(InstallFix(status, 192));
    CHECK(std::string(status) == full.substr(0, 191));
    CHECK(status[192] == 'x');
}

TEST_CASE("automatic-move hooks: switches act only with a snapshot and the raw camera on") {
    RequireStandinImage();
    StockRowsAfterwards restore;
    char status[192];
    REQUIRE(InstallFix(status, sizeof status));
    // Restored after all cases so that later tests find the settings they had.
    const CameraSettings* saved = CurrentSettings.load();
    CameraSettings switchedOff;
    switchedOff.ScriptedViews = false;
    switchedOff.CombatFraming = false;
    switchedOff.AvoidWalls = false;

    standin::FrameInput in;
    // Every automatic move is requested, and kismetYawValue 777 lets a stock pass show as
    // kismetYawOut == 777.
    in.disguiseDutching = in.combatFraming = in.initialRotation = in.kismetYaw = in.obstruction = true;
    in.kismetYawValue = 777;
    in.otherScript = false;
    struct Case {
        const char* name;
        bool snapshot;
        bool raw;
        bool stock;
    };
    const Case cases[] = {
        {"switches off, raw camera on", true, true, false},
        {"no settings snapshot", false, true, true},
        {"raw camera off", true, false, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        if (c.snapshot) PublishSettings(switchedOff);
        else CurrentSettings.store(nullptr);
        SetRawCameraEnabled(c.raw);
        // Each case starts from the same camera yaw.
        standin::SetCameraYaw(0, 5000);
        standin::EngineFrame(in);
        const standin::FrameProbe p = standin::Probe;
        // The hooks must keep the engine's calling convention in every case.
        CHECK(standin::ConventionFaultCount() == 0);
        if (c.stock) {
            CHECK(p.dutching > 0.0f);
            CHECK(p.combat > 0.0f);
            CHECK(p.initialRotation > 0.0f);
            CHECK(p.kismetYawOut == 777);
            CHECK(p.obstructionYawRate == 1500);
            CHECK(p.obstructionPitchRate == -300);
        } else {
            // With the switches off, a snapshot and the raw camera on, each move is zero and the
            // yaw passes through as it came in.
            CHECK(p.dutching == 0.0f);
            CHECK(p.combat == 0.0f);
            CHECK(p.initialRotation == 0.0f);
            CHECK(p.kismetYawOut == p.kismetYawIn);
            CHECK(p.obstructionYawRate == 0);
            CHECK(p.obstructionPitchRate == 0);
        }
    }
    // Put back by hand after the loop rather than by a scoped object.
    CurrentSettings.store(saved);
    SetRawCameraEnabled(true);
}

namespace {

using PinFn = BOOL(WINAPI*)(DWORD, LPCWSTR, HMODULE*);
// Stands in for GetModuleHandleExW. It reports no module and sets ERROR_ACCESS_DENIED, which is 5,
// the number in the expected status.
BOOL WINAPI RefusingPin(DWORD, LPCWSTR, HMODULE* module) {
    *module = nullptr;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

}  // namespace

TEST_CASE("installer: a module that cannot be pinned patches nothing and says why") {
    RequireStandinImage();
    StockRowsAfterwards restore;
    uint32_t before[11];
    for (const Row& row : Rows) before[row.number - 1] = Current(row);
    char status[256];
    bool result = true;
    {
        // `real` is the import's previous target. It is put back right after the one install, so
        // no check runs while pinning is refused.
        const PinFn real = reinterpret_cast<PinFn>(RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll",
                                                                  "GetModuleHandleExW", reinterpret_cast<void*>(&RefusingPin)));
        const bool redirected = real != nullptr;
        REQUIRE(redirected);
        result = InstallFix(status, sizeof status);
        RedirectImport(GetModuleHandleW(nullptr), "kernel32.dll", "GetModuleHandleExW", reinterpret_cast<void*>(real));
    }
    CHECK_FALSE(result);
    CHECK(std::string(status) == "the plug-in could not pin its module (error 5): nothing patched");
    // The pin fails before any row is written, so all eleven rows keep their values.
    for (const Row& row : Rows) CHECK(Current(row) == before[row.number - 1]);
}
