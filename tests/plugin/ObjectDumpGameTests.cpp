// The object dump by the real plug-in inside the stand-in game, its tables replaced by a dump scene
// while the game thread runs: the timed dump and two key dumps, each file exactly what the scene's
// description says, the monitor's result lines and the trace markers of the key dumps.
#include <doctest/doctest.h>

#include "DumpModel.h"
#include "PluginLog.h"
#include "StandinRun.h"
#include "TextLines.h"
#include "TraceCsv.h"

#include <string>
#include <vector>

namespace {

// Every case: the timed dump is due 1 s into the monitor's start-up watch and is made only by a pass inside
// the watch, which lasts 10 s (MonitorSeconds=10): on a loaded machine a monitor pass can come a second late.

// "dev: object dump[ N] written in T ms: MESSAGE" -> MESSAGE, or "" when the line is not there.
std::string DumpResult(const std::vector<std::string>& log, const std::string& head) {
    const int at = FindLine(log, head);
    if (at < 0) return std::string();
    const std::string& line = log[at];
    const size_t ms = line.find(" ms: ", head.size());
    return ms == std::string::npos || line.find_first_not_of("0123456789", head.size()) != ms ? std::string("bad line: " + line)
                                                                                               : line.substr(ms + 5);
}

}  // namespace

TEST_CASE("object dump in the game: timed and key dumps of a realistic scene, each line as described" * doctest::test_suite("foreground")) {
    StandinGame run(L"dump-game");
    const TempFolder& folder = run.folder;
    REQUIRE(run.InstallPlugin("[Probe]\r\nMonitorSeconds=10\r\n[Dev]\r\nObjectDump=1\r\nObjectDumpAtSeconds=1\r\n"
                              "ObjectDumpKey=F11\r\nTrace=1\r\n"));
    // The monitor polls keys only between dumps: the first press waits until the timed dump is written;
    // the pause after it and the second press last long enough for the monitor to see the key up and
    // down again around the first key's dump (under 3 s on a loaded machine). The last frame waits for
    // the second key's dump however long a loaded machine takes to write it; the run then stays long
    // enough for the rest of that key's hold, which must not dump again.
    run.Play({L"--verbose", L"--dump-scene", L"realistic", L"--dump-description", folder.File(L"scene.txt"), L"--frames",
              L"60", L"--keys-after-log", L"dev: object dump written in ", L"--key-hold", L"0x7A@3500:1500",
              L"--key-hold", L"0x7A@11500:6000", L"--frame-after-log", L"59@dev: object dump 2 ", L"--keep-alive-ms",
              L"7000"});
    REQUIRE_FINISHED(run.process);
    CHECK_EXIT(run.process, 0);
    INFO(run.process.output);
    const std::vector<std::string>& log = run.log;
    INFO(Joined(log));

    std::string description;
    REQUIRE(ReadWholeFile(folder.File(L"scene.txt"), description));
    const dumpmodel::Expected expected = dumpmodel::ExpectedDump(description);
    REQUIRE(expected.result);

    CHECK(DumpResult(log, "dev: object dump written in ") == expected.message);
    CHECK(DumpResult(log, "dev: object dump 1 written in ") == expected.message);
    CHECK(DumpResult(log, "dev: object dump 2 written in ") == expected.message);
    CHECK(FindLine(log, "dev: object dump 3 ") == -1);
    CHECK(FindLine(log, "dev: object dump written in ") < FindLine(log, "dev: object dump 1 written in "));
    for (const wchar_t* name : {L"orvane-object-dump.txt", L"orvane-object-dump-1.txt", L"orvane-object-dump-2.txt"}) {
        CAPTURE(WideToUtf8Text(name));
        std::string bytes, text;
        REQUIRE(ReadWholeFile(folder.File(name), bytes));
        CHECK(dumpmodel::FromCrLf(bytes, text));
        CHECK_MESSAGE(text == expected.text, dumpmodel::FirstDifference(text, expected.text));
    }

    // The key dumps are marked 101 and 102 in the trace.
    TraceCsv trace;
    REQUIRE(ReadTrace(folder.File(L"orvane-trace.csv"), trace));
    auto marked = [&trace](unsigned long marker) {
        for (const TraceCsvRecord& record : TraceRecordsOfKind(trace, 9))
            if (record.a == marker && record.b == 0) return true;
        return false;
    };
    CHECK(marked(0x65));
    CHECK(marked(0x66));
    CHECK_FALSE(marked(0x67));
}

TEST_CASE("object dump in the game: hostile tables end the file with their abort line and a FAILED result") {
    struct Case { const wchar_t* scene; const char* lastLine; const char* message; };
    const Case cases[] = {
        {L"short-slots", "GObjObjects not readable or implausible: abort", "0 objects, Name +00, Class +00"},
        {L"below-90", "layout detection failed: abort", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(WideToUtf8Text(c.scene));
        StandinGame run(L"dump-hostile");
        const TempFolder& folder = run.folder;
        REQUIRE(run.InstallPlugin("[Probe]\r\nMonitorSeconds=10\r\n[Dev]\r\nObjectDump=1\r\nObjectDumpAtSeconds=1\r\n"));
        // The last frame waits for the watch's end, which comes after the dump however slow the machine.
        run.Play({L"--dump-scene", c.scene, L"--dump-description", folder.File(L"scene.txt"), L"--frames", L"60",
                  L"--frame-after-log", L"59@monitor: start-up watch done ("});
        REQUIRE_FINISHED(run.process);
        CHECK_EXIT(run.process, 0);
        INFO(run.process.output);
        const std::vector<std::string>& log = run.log;
        INFO(Joined(log));
        std::string description, bytes, text;
        REQUIRE(ReadWholeFile(folder.File(L"scene.txt"), description));
        const dumpmodel::Expected expected = dumpmodel::ExpectedDump(description);
        REQUIRE(ReadWholeFile(folder.File(L"orvane-object-dump.txt"), bytes));
        CHECK(dumpmodel::FromCrLf(bytes, text));
        CHECK_MESSAGE(text == expected.text, dumpmodel::FirstDifference(text, expected.text));
        const auto lines = dumpmodel::Lines(text);
        REQUIRE(!lines.empty());
        CHECK(lines.back() == c.lastLine);
        const int at = FindLine(log, "dev: object dump FAILED in ");
        REQUIRE(at >= 0);
        CHECK(log[at].substr(log[at].find(" ms: ") + 5) == expected.message);
        if (*c.message) CHECK(expected.message == c.message);
        CHECK(FindLine(log, "monitor: start-up watch done (") > at);   // the monitor goes on
    }
}

TEST_CASE("object dump in the game: the image's own damaged tables never fault the game") {
    struct Case {
        std::vector<std::wstring> damage;
        bool written;
        const char* lastLineStart;
    };
    const Case cases[] = {
        {{L"null-names", L"garbage-names", L"unreadable-name-entry", L"unreadable-names-page", L"unreadable-object",
          L"outer-loop"},
         true, "end of dump ("},
        {{L"names-count-small"}, false, "GNames not readable or implausible: abort"},
    };
    for (const Case& c : cases) {
        CAPTURE(WideToUtf8Text(c.damage.front()));
        StandinGame run(L"dump-damaged");
        const TempFolder& folder = run.folder;
        REQUIRE(run.InstallPlugin("[Probe]\r\nMonitorSeconds=10\r\n[Dev]\r\nObjectDump=1\r\nObjectDumpAtSeconds=1\r\n"));
        // The last frame waits for the dump's result line, however slow the machine.
        std::vector<std::wstring> args = {L"--frames", L"60", L"--frame-after-log", L"59@dev: object dump ", L"--results",
                                          folder.File(L"results.csv")};
        for (const std::wstring& kind : c.damage) args.insert(args.end(), {L"--hostile-tables", kind});
        run.Play(args);
        REQUIRE_FINISHED(run.process);
        CHECK_EXIT(run.process, 0);
        INFO(run.process.output);
        CHECK(FileExists(folder.File(L"results.csv")));   // the game ran to its end
        const std::vector<std::string>& log = run.log;
        INFO(Joined(log));
        std::string bytes, text;
        REQUIRE(ReadWholeFile(folder.File(L"orvane-object-dump.txt"), bytes));
        CHECK(dumpmodel::FromCrLf(bytes, text));
        const auto lines = dumpmodel::Lines(text);
        REQUIRE(!lines.empty());
        CHECK(lines.back().rfind(c.lastLineStart, 0) == 0);
        CHECK(FindLine(log, c.written ? "dev: object dump written in " : "dev: object dump FAILED in ") >= 0);
        if (c.written) {
            CHECK(log[FindLine(log, "dev: object dump written in ")].find(" objects, Name +28, Class +34") != std::string::npos);
            CHECK(text.find("\nclasses: ") != std::string::npos);
        }
    }
}
