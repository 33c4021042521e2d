// The object dump run against the stand-in's dump scenes inside the reference image: every line of the
// file against what the scene's own description says it must be, the hostile tables, the bounds and
// caps of the table reading and layout detection, a table changing under the dump, and file errors.
#include <doctest/doctest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DumpModel.h"
#include "DumpScene.h"
#include "StandinImageShared.h"
#include "TestSupport.h"
#include "dump/DumpBlock.h"
#include "dump/DumpStepHook.h"
#include "dump/ObjectDump.h"

using namespace standin;

namespace {

struct DumpRun {
    bool result = false;
    std::string message;
    std::string text;          // the file with "\n" line ends
    bool crlf = false;         // every line ended with CR LF on disk
    dumpmodel::Expected expected;
};

// Builds the named scene, dumps it into folder, computes the expectation, removes the scene.
DumpRun DumpScene(const std::string& kind, const TempFolder& folder) {
    RequireStandinImage();
    DumpSceneOptions options;
    REQUIRE(DumpSceneOptionsFor(kind, &options));
    std::string description;
    REQUIRE_MESSAGE(BuildDumpScene(options, &description), std::string(LastImageError()));
    DumpRun run;
    char message[160] = {};
    const std::wstring path = folder.File(L"orvane-object-dump.txt");
    run.result = WriteObjectDump(path.c_str(), message, sizeof message);
    RemoveDumpScene();
    run.message = message;
    std::string bytes;
    REQUIRE(ReadWholeFile(path, bytes));
    run.crlf = dumpmodel::FromCrLf(bytes, run.text);
    run.expected = dumpmodel::ExpectedDump(description);
    return run;
}

constexpr int ChurnStartDeadlineMs = 60000;  // a second thread's first steps on a loaded, emulated machine

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "N objects, Name +XX, Class +XX" with an optional "; ..." reason after it.
bool IsResultMessage(const char* message) {
    unsigned objects = 0, name = 0, cls = 0;
    int end = -1;
    return std::sscanf(message, "%u objects, Name +%2X, Class +%2X%n", &objects, &name, &cls, &end) == 3 && end > 0 &&
           (message[end] == '\0' || message[end] == ';');
}

std::string LastLine(const std::string& text) {
    const auto lines = dumpmodel::Lines(text);
    return lines.empty() ? std::string() : lines.back();
}

}  // namespace

TEST_CASE("object dump of a realistic scene: every line as the scene's description says, and its edge cases") {
    TempFolder folder(L"dump");
    const DumpRun run = DumpScene("realistic", folder);
    const std::string& t = run.text;
    CHECK(run.crlf);
    CHECK_MESSAGE(t == run.expected.text, dumpmodel::FirstDifference(t, run.expected.text));
    CHECK(run.message == run.expected.message);
    CHECK(run.result);

    // The same edge cases spelled out, so that a fault in the expectation cannot hide them.
    CHECK(Contains(run.message, ", Name +28, Class +34"));
    CHECK(Contains(t, "layout: Name +28, Class +34, Outer +24; class-of-class named 'Class': "));
    CHECK_FALSE(Contains(t, "class candidate +24"));
    CHECK(Contains(t, "name candidate +24 score "));
    CHECK_FALSE(Contains(t, "try Name +28, Class +28"));
    CHECK_FALSE(Contains(t, "try Name +28, Class +2C"));
    CHECK_FALSE(Contains(t, "not loaded"));
    const auto lines = dumpmodel::Lines(t);
    int classBlocks = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("CLASS ", 0) != 0) continue;
        ++classBlocks;
        CHECK(lines[i - 1].empty());
        CHECK(lines[i + 32].rfind("  +01F0 ", 0) == 0);
        CHECK(lines[i + 33].rfind("  +", 0) != 0);
    }
    CHECK(classBlocks == 46);
    // Names: a wide character above 0x7F, a narrow byte kept, index -1 number 3, an unreadable entry.
    CHECK(Contains(t, ".Statue_?nter : FloatProperty\n"));
    CHECK(Contains(t, ".Caf\xE9_Sign : QRCam_Parameters\n"));
    CHECK(Contains(t, "PersistentLevel._2 : DLC1Cam_Parameters\n"));
    CHECK(Contains(t, "ZBGame.ZBInput._1 : IntProperty\n"));
    CHECK(Contains(t, "QRGame.QRCamera." + std::string("LongName_") + std::string(247, 'x') + " : FloatProperty\n"));
    // Paths: ten outers show the eight nearest; a loop stops after eight; an unreadable Outer is "?".
    CHECK(Contains(t, " Chain_Link_7.Chain_Link_6.Chain_Link_5.Chain_Link_4.Chain_Link_3.Chain_Link_2.Chain_Link_1."
                      "Chain_Link_0.ZBAimingParameters_0 : ZBAimingParameters\n"));
    CHECK(Contains(t, " ZBCam_Parameters_0.ZBCam_Parameters_1.ZBCam_Parameters_0.ZBCam_Parameters_1.ZBCam_Parameters_0."
                      "ZBCam_Parameters_1.ZBCam_Parameters_0.ZBCam_Parameters_1.ZBCam_Parameters_0 : ZBCam_Parameters\n"));
    CHECK(Contains(t, " ?.ZBHijackAimerParameters_8 : ZBHijackAimerParameters\n"));
    // Members: a state's function met before the state is written, its parameter is not.
    CHECK(Contains(t, "QRCam_Chase.Following.BeginFollow : Function\n"));
    CHECK_FALSE(Contains(t, "BeginFollow.Speed"));
    CHECK(Contains(t, "ZBHijackAimer.Aiming.BeginState.PreviousState : FloatProperty\n"));
    CHECK_FALSE(Contains(t, "SoundCue.Play"));
    // Defaults and instances: "Default__" alone, an instance-only class's default, an unreadable row.
    CHECK(Contains(t, "QRGame.Default__ : QRMaths\n"));
    CHECK(Contains(t, ".Default__DLC1Cam_Parameters : DLC1Cam_Parameters\n"));
    CHECK_FALSE(Contains(t, "Default__SoundCue"));
    const size_t decorator = t.find(".Default__QRCam_Decorator : QRCam_Decorator\n");
    REQUIRE(decorator != std::string::npos);
    const size_t hole = t.find("  +0200 unreadable\n", decorator);
    REQUIRE(hole != std::string::npos);
    CHECK(t.find("  +01F0 ", decorator) < hole);
    CHECK(t.compare(hole + 19, 8, "DEFAULT ") == 0);
    CHECK(LastLine(t).rfind("end of dump (", 0) == 0);
}

TEST_CASE("object dump: table variants, bounds, caps and layout rules against the scenes' descriptions") {
    struct Case {
        const char* kind;
        bool result;
        const char* lastLine;         // exact last line ("" to skip)
        const char* messageEnd;       // end of the message
        const char* mustContain;      // a line part that shows the case ("" to skip)
    };
    const Case cases[] = {
        {"crowded", true, "end of dump (400 default/instance objects)", "Name +28, Class +34", "\ninstance limit reached\n\nend of dump"},
        {"class-offset", true, "", "Name +28, Class +44", "layout: Name +28, Class +44, Outer +24"},
        {"tie", true, "", "Name +28, Class +34", "layout: Name +28, Class +34, Outer +24"},
        {"nameless", false, "layout detection failed: abort", "Name +00, Class +00", "layout: class candidate +48 score"},
        {"below-90", false, "layout detection failed: abort", "Name +28, Class +34", "class-of-class named 'Class': 0 of 2000"},
        {"missing-class", true, "", "Name +28, Class +34", "\nclass QRMaths: not loaded\n\nCLASS "},
        // Near misses score nothing: a detector that takes any readable pointer for an object, or lets the
        // FName number reach 1000000, tries pairs the description does not allow.
        {"filler", true, "", "Name +28, Class +34", "layout: name candidate +3C score 0\n"},
        {"names-1000", false, "GNames not readable or implausible: abort", "0 objects, Name +00, Class +00", ""},
        {"names-1001", true, "", "Name +28, Class +34", "GNames 1001 entries"},
        {"names-1999999", true, "", "Name +28, Class +34", "GNames 1999999 entries"},
        {"names-2000000", false, "GNames not readable or implausible: abort", "0 objects, Name +00, Class +00", ""},
        {"objects-999", false, "GObjObjects not readable or implausible: abort", "0 objects, Name +00, Class +00", ""},
        {"objects-1000", true, "", "Name +28, Class +34", "GObjObjects 1000 slots"},
        {"objects-4000000", true, "", "Name +28, Class +34", "GObjObjects 4000000 slots"},
        {"objects-4000001", false, "GObjObjects not readable or implausible: abort", "0 objects, Name +00, Class +00", ""},
        {"short-slots", false, "GObjObjects not readable or implausible: abort", "0 objects, Name +00, Class +00", ""},
        {"large", true, "", "Name +28, Class +34", "layout: class candidate +34 score 20000\n"},
    };
    TempFolder folder(L"dump-variants");
    for (const Case& c : cases) {
        CAPTURE(c.kind);
        const DumpRun run = DumpScene(c.kind, folder);
        CHECK(run.crlf);
        CHECK_MESSAGE(run.text == run.expected.text, dumpmodel::FirstDifference(run.text, run.expected.text));
        CHECK(run.result == c.result);
        CHECK(run.message == run.expected.message);
        CHECK(run.message.size() >= std::strlen(c.messageEnd));
        CHECK(run.message.compare(run.message.size() - std::strlen(c.messageEnd), std::string::npos, c.messageEnd) == 0);
        if (*c.lastLine) CHECK(LastLine(run.text) == c.lastLine);
        if (*c.mustContain) CHECK(Contains(run.text, c.mustContain));
        if (!c.result) CHECK_FALSE(Contains(run.text, "end of dump"));
        CHECK_FALSE(Contains(run.text, "\n\nclass "));   // a class not loaded has no empty line before it
    }
}

TEST_CASE("object dump: the sample caps, the pair rules and the tie") {
    TempFolder folder(L"dump-rules");
    const DumpRun large = DumpScene("large", folder);
    CHECK(Contains(large.text, "layout: name candidate +28 score 20000\n"));
    CHECK(Contains(large.text, ": class-of-class named 'Class' 2000 of 2000\n"));

    const DumpRun tie = DumpScene("tie", folder);
    const size_t first = tie.text.find("layout: try Name +28, Class +34: class-of-class named 'Class' ");
    const size_t second = tie.text.find("layout: try Name +28, Class +3C: class-of-class named 'Class' ");
    REQUIRE(first != std::string::npos);
    REQUIRE(second != std::string::npos);
    const auto hitsOf = [&](size_t at) {
        const std::string line = tie.text.substr(at, tie.text.find('\n', at) - at);
        return line.substr(line.rfind("'Class' ") + 8);
    };
    CHECK(hitsOf(first) == hitsOf(second));   // equal hits: the pair met first stays the best
    CHECK(Contains(tie.text, "layout: Name +28, Class +34, Outer +24; class-of-class named 'Class': " + hitsOf(first)));

    // Every name score 0: neither a pair line nor the final layout line.
    const DumpRun nameless = DumpScene("nameless", folder);
    CHECK_FALSE(Contains(nameless.text, "layout: try"));
    CHECK_FALSE(Contains(nameless.text, "layout: Name"));
    CHECK(Contains(nameless.text, "layout: name candidate +28 score 0\n"));
}

// A second thread stepping the tables while the dump reads them: how the two interleave decides what
// the dump sees, so what holds is what holds in every interleaving. A complete dump names the scene's
// own layout; a dump whose layout test missed ends with the abort line and says why in its message.
TEST_CASE("object dump while a game thread changes the tables: never a fault, the scene's layout or the abort line") {
    RequireStandinImage();
    DumpSceneOptions options;
    REQUIRE(DumpSceneOptionsFor("realistic", &options));
    REQUIRE_MESSAGE(BuildDumpScene(options, nullptr), std::string(LastImageError()));
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> steps{0};
    std::thread game([&] {
        while (!stop.load()) {
            ChurnDumpScene(steps.fetch_add(1));
            Sleep(0);
        }
    });
    TempFolder folder(L"dump-churn");
    int complete = 0;
    for (int i = 0; i < 3; ++i) {
        CAPTURE(i);
        // Each dump starts on tables the game thread has changed since the dump before.
        const uint32_t before = steps.load();
        for (int waited = 0; steps.load() == before && waited < ChurnStartDeadlineMs; waited += 10) Sleep(10);
        REQUIRE_MESSAGE(steps.load() != before, "waited " << ChurnStartDeadlineMs << " ms for the game thread's next step");
        char message[160] = {};
        const std::wstring path = folder.File(L"dump.txt");
        const bool written = WriteObjectDump(path.c_str(), message, sizeof message);
        CAPTURE(message);
        std::string bytes, text;
        REQUIRE(ReadWholeFile(path, bytes));
        CHECK(dumpmodel::FromCrLf(bytes, text));
        CAPTURE(text.substr(0, 2000));
        CHECK(IsResultMessage(message));
        if (written) {
            ++complete;
            CHECK(LastLine(text).rfind("end of dump (", 0) == 0);
            CHECK(Contains(message, ", Name +28, Class +34"));
            CHECK(Contains(text, "\nlayout: Name +28, Class +34, Outer +24; class-of-class named 'Class': "));
            continue;
        }
        // The headers and the slot array stay readable: only the layout test can miss, and it says so.
        const auto lines = dumpmodel::Lines(text);
        REQUIRE(lines.size() >= 2);
        CHECK(lines.back() == "layout detection failed: abort");
        unsigned hits = 0, tested = 0;
        const std::string& layout = lines[lines.size() - 2];
        if (layout.rfind("layout: Name +", 0) == 0) {
            REQUIRE(std::sscanf(layout.c_str() + layout.rfind(": "), ": %u of %u", &hits, &tested) == 2);
            CHECK(hits * 10 < tested * 9);
        }
    }
    stop = true;
    game.join();
    RemoveDumpScene();
    MESSAGE(complete << " of 3 dumps complete while the tables changed");
}

namespace {

// The steps of ChurnDumpScene that the next case takes at each point of the dump, and the points met.
uint32_t ChurnStepAt[4] = {};
std::vector<DumpStep> PointsMet;

void ChurnAtPoint(DumpStep step) {
    PointsMet.push_back(step);
    ChurnDumpScene(ChurnStepAt[static_cast<int>(step)]);
}

// Removes the hook and the scene even when a check stops the case.
struct ChurnHookScope {
    ChurnHookScope() { PointsMet.clear(); SetDumpStepHook(ChurnAtPoint); }
    ~ChurnHookScope() { SetDumpStepHook(nullptr); RemoveDumpScene(); }
};

// The number a layout line gives for a candidate ("layout: name candidate +28 score N"), or -1.
int Score(const std::string& text, const std::string& head) {
    const size_t at = text.find(head);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + head.size());
}

}  // namespace

// The same changes as above, but taken at fixed points between the dump's reading steps, so that
// what each step read is known: the scores drop by exactly the objects that were unreadable or
// misnamed while that step ran, the slot copy hides the slots the game empties later, and the
// layout is still found.
TEST_CASE("object dump on tables that change between its reading steps: known scores, the scene's layout, a complete file") {
    RequireStandinImage();
    DumpSceneOptions options;
    REQUIRE(DumpSceneOptionsFor("realistic", &options));
    std::string description;
    REQUIRE_MESSAGE(BuildDumpScene(options, &description), std::string(LastImageError()));
    const dumpmodel::Expected expected = dumpmodel::ExpectedDump(description);
    REQUIRE(expected.result);
    // ChurnDumpScene(step): an odd step makes the listed victim instance unreadable, an even one
    // readable; the first padding object gets name index step % (names + 50), out of range from
    // `names` on; step % 3 == 0 loops an instance's Outer onto itself; an even step empties a slot.
    const uint32_t names = static_cast<uint32_t>(dumpmodel::ParseDescription(description).namesCount);
    ChurnStepAt[static_cast<int>(DumpStep::TablesRead)] = names | 1u;  // victim gone, padding misnamed
    ChurnStepAt[static_cast<int>(DumpStep::NamesScored)] = 2;          // victim back, padding named, a slot emptied
    ChurnStepAt[static_cast<int>(DumpStep::ClassesScored)] = 5;        // victim gone again
    ChurnStepAt[static_cast<int>(DumpStep::LayoutDetected)] = 4;       // victim back, another slot emptied
    ChurnHookScope hook;

    TempFolder folder(L"dump-steps");
    const std::wstring path = folder.File(L"dump.txt");
    char message[160] = {};
    CHECK(WriteObjectDump(path.c_str(), message, sizeof message));
    CHECK(PointsMet == std::vector<DumpStep>{DumpStep::TablesRead, DumpStep::NamesScored, DumpStep::ClassesScored,
                                            DumpStep::LayoutDetected});
    std::string bytes, text;
    REQUIRE(ReadWholeFile(path, bytes));
    CHECK(dumpmodel::FromCrLf(bytes, text));
    CHECK(std::string(message) == expected.message);

    // Names were scored without the victim and the misnamed padding object; classes with the victim.
    const char* const nameHead = "layout: name candidate +28 score ";
    const char* const classHead = "layout: class candidate +34 score ";
    const char* const pairHead = "layout: try Name +28, Class +34: class-of-class named 'Class' ";
    CHECK(Score(text, nameHead) == Score(expected.text, nameHead) - 2);
    CHECK(Score(text, classHead) == Score(expected.text, classHead));
    // The pair test ran with the victim unreadable: one hit fewer.
    CHECK(Score(text, pairHead) == Score(expected.text, pairHead) - 1);
    CHECK(Contains(text, "\nlayout: Name +28, Class +34, Outer +24; class-of-class named 'Class': "));
    // The sections walk the slot copy taken before the game emptied slots, with the victim readable.
    const size_t sections = text.find("\nclasses: ");
    REQUIRE(sections != std::string::npos);
    const size_t expectedSections = expected.text.find("\nclasses: ");
    REQUIRE(expectedSections != std::string::npos);
    CHECK_MESSAGE(text.substr(sections) == expected.text.substr(expectedSections),
                  dumpmodel::FirstDifference(text.substr(sections), expected.text.substr(expectedSections)));
}

TEST_CASE("object dump: an unwritable path and a failing disk") {
    RequireStandinImage();
    DumpSceneOptions options;
    REQUIRE(DumpSceneOptionsFor("realistic", &options));
    REQUIRE(BuildDumpScene(options, nullptr));
    TempFolder folder(L"dump-path");
    const std::wstring missing = folder.File(L"no such folder\\orvane-object-dump.txt");
    char message[160] = {};
    CHECK_FALSE(WriteObjectDump(missing.c_str(), message, sizeof message));
    CHECK(std::string(message) == "cannot open the dump file");
    CHECK_FALSE(FileExists(missing));

    // Every write to /dev/full fails with "no space left".
    char full[160] = {};
    CHECK_FALSE(WriteObjectDump(L"Z:\\dev\\full", full, sizeof full));
    CHECK(Contains(full, "the dump file could not be written completely"));
    CHECK(Contains(full, " objects, Name +28, Class +34"));

    // The message is cut to the caller's buffer and always terminated.
    char small[12];
    std::memset(small, 'x', sizeof small);
    CHECK(WriteObjectDump(folder.File(L"cut.txt").c_str(), small, sizeof small));
    CHECK(std::strlen(small) == 11);
    RemoveDumpScene();
}

TEST_CASE("dump block: a row that cannot be read ends the block, the class of an unreadable object is '?'") {
    RequireStandinImage();
    uint8_t* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x2000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    REQUIRE(pages != nullptr);
    for (int i = 0; i < 0x1000; ++i) pages[i] = static_cast<uint8_t>(i * 7);
    DWORD old = 0;
    REQUIRE(VirtualProtect(pages + 0x1000, 0x1000, PAGE_NOACCESS, &old));
    const uint32_t object = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pages + 0x1000 - 0x20));

    TempFolder folder(L"dump-block");
    const std::wstring path = folder.File(L"block.txt");
    DumpContext context;
    context.NameOffset = 0x28;
    context.ClassOffset = 0x34;
    REQUIRE(_wfopen_s(&context.Output, path.c_str(), L"w") == 0);
    DumpObject(context, "INSTANCE", object, 2048);
    std::fclose(context.Output);
    VirtualFree(pages, 0, MEM_RELEASE);

    std::string bytes, text;
    REQUIRE(ReadWholeFile(path, bytes));
    CHECK(dumpmodel::FromCrLf(bytes, text));
    char header[64];
    std::snprintf(header, sizeof header, "INSTANCE %08X ? : ?\n", object);
    std::string expected = header;
    for (int row = 0; row < 2; ++row) {
        char line[80];
        std::snprintf(line, sizeof line, "  +%04X", row * 16);
        expected += line;
        for (int i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, " %02X", static_cast<uint8_t>((0x1000 - 0x20 + row * 16 + i) * 7));
            expected += line;
        }
        expected += "\n";
    }
    expected += "  +0020 unreadable\n";
    CHECK(text == expected);
}
