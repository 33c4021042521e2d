// Another mod that changed the game before the plug-in looked: each failed signature row is followed by
// one "found:" line that says what is there instead, naming the other module's file when a slot, jump or
// call leads into one; the plug-in stays off and the game plays on.
#include "CameraFixRun.h"

#include <string>
#include <vector>

using namespace camerafix;

namespace {

struct Finding {
    const char* failLine;  // the row's own FAIL line, as the check writes it
    const char* head;      // the "found:" line right after it starts with this ...
    std::string tail;      // ... and ends with this
};

// Runs the game until the verdict is in; returns the log.
std::vector<std::string> RunUntilVerdict(GameRun& run, std::vector<std::wstring> args) {
    args.insert(args.end(), {L"--mouse-const", L"3,0", L"--frames", L"20", L"--frames-after-log", L"signatures: "});
    RunGame(run, args);
    return run.log;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Exactly the expected FAIL rows, in table order, each followed by its "found:" line, then the verdict.
void CheckFindings(const std::vector<std::string>& log, const std::vector<Finding>& findings) {
    INFO(Joined(log));
    std::vector<std::string> failed;
    for (const std::string& line : log)
        if (line.rfind("signature FAIL", 0) == 0) failed.push_back(line);
    REQUIRE(failed.size() == findings.size());
    for (const Finding& f : findings) {
        CAPTURE(f.failLine);
        const int at = FindLine(log, f.failLine);
        REQUIRE(at >= 0);
        REQUIRE(static_cast<size_t>(at + 1) < log.size());
        const std::string& found = log[static_cast<size_t>(at + 1)];
        CHECK(found.rfind(f.head, 0) == 0);
        CHECK(EndsWith(found, f.tail));
    }
    CHECK(FindLine(log, "signatures: MISMATCH: the fix stays off (fail closed)") >= 0);
    CHECK(FindLine(log, "fix: ") == -1);
}

constexpr const char* OtherModText = ": another mod changed this first";
constexpr const char* RunTimeCodeText =
    ", which points into code outside every module (made while the game runs, as hooking mods and overlays do): "
    "another mod or an overlay changed this first";

}  // namespace

TEST_CASE("another mod's module in a slot, a code row and a call site is named after each FAIL line") {
    GameRun run;
    StartGameFolder(run, "");
    const std::wstring otherMod = run.File(L"OrvaneOtherMod.asi");
    REQUIRE(CopyFileOver(BuildFile(L"tests\\fixtures\\OrvaneOtherMod.asi"), otherMod));
    const std::vector<std::string> log =
        RunUntilVerdict(run, {L"--asi", otherMod, L"--asi", run.File(L"OrvaneRawMouseFix.asi")});
    const std::string inOtherMod = ", which points into OrvaneOtherMod.asi (in " + WideToUtf8Text(run.folder.Path()) +
                                   ")" + OtherModText;
    CheckFindings(log, {
        {"signature FAIL 0x0158E97D mouse X InputAxis(MouseX, counts, dt, bGamepad=0)",
         "found: at +0, a jump that leads to 0x", inOtherMod},
        {"signature FAIL 0x01E53FFC vtable chase camera +0x13C = GetTweakYaw", "found: the slot holds 0x", inOtherMod},
        {"signature FAIL 0x0057A901 UObject::CallFunction: script function -> ProcessInternal(NewStack, Result)",
         "found: at +7, a call that leads to 0x", inOtherMod},
    });
    CHECK(run.results.summary.at("convention_faults") == "0");
}

TEST_CASE("hook code of no module, and bytes of another build, are told apart after each FAIL line") {
    GameRun run;
    StartGameFolder(run, "");
    // Forwarders in memory of no module take a slot and the ProcessEvent call; row 2 gets one byte changed.
    const std::vector<std::string> log = RunUntilVerdict(
        run, {L"--prehook-slot", L"0x144", L"--prehook-callsite", L"0x576AA8", L"--corrupt-row", L"2"});
    const std::string otherBuild =
        "; no other module is involved: the game's .exe differs from the supported build (another build or a changed file)";
    CheckFindings(log, {
        {"signature FAIL 0x0158D4ED DirectInput mouse cooperative level (NONEXCLUSIVE|FOREGROUND)",
         "found: the bytes differ from the supported build at +", otherBuild},
        {"signature FAIL 0x01E54004 vtable chase camera +0x144 = combat rotation (yaw delta)", "found: the slot holds 0x",
         RunTimeCodeText},
        {"signature FAIL 0x00576A9C UObject::ProcessEvent: ProcessInternal(Stack, Parms + ReturnValueOffset)",
         "found: at +12, a call that leads to 0x", RunTimeCodeText},
    });
}
