// The stand-in game process, started as a child: its command line, the engine's stock camera under
// scripted mouse input, and what a plug-in inside it sees of the start-up, the keys and the focus.
#include <doctest/doctest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "StandinResults.h"
#include "StandinRun.h"
#include "TextLines.h"

namespace {

// The probe plug-in comes from the build output; tests copy it into each temporary game folder or
// name it with --asi.
std::wstring ProbeAsi() { return BuildFile(L"tests\\fixtures\\OrvaneStandinProbe.asi"); }

// a is taken by value, so both callers' vectors stay untouched and the result is a's items
// followed by b's.
std::vector<std::wstring> Join(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Results = StandinResults;

// "key=value" lines of the probe plug-in; for repeated keys the last one.
std::map<std::string, std::string> ParseProbe(const std::string& text) {
    // Splits each line at its first '=', so a value may contain further '=' signs. Lines without
    // '=' are skipped, and assigning through the map keeps the last value of a repeated key.
    std::map<std::string, std::string> values;
    for (const std::string& line : SplitLines(text)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Collects prefix1, prefix2 and so on until the first missing index, joined with "; ". For
// focus_1=ours, focus_2=away, focus_3=ours the result is "ours; away; ours". A gap ends the list
// early, and a missing prefix1 gives an empty string.
std::string ProbeEntries(const std::map<std::string, std::string>& probe, const std::string& prefix) {
    std::string joined;
    for (int i = 1; probe.count(prefix + std::to_string(i)); ++i) {
        joined += (i > 1 ? "; " : "") + probe.at(prefix + std::to_string(i));
    }
    return joined;
}

// The probe's frame_clock: the performance counter as it read it once in every frame.
std::vector<long long> ProbeFrameClock(const std::map<std::string, std::string>& probe) {
    // Reads whitespace-separated integers from the one frame_clock value. Reading stops at the
    // first token that is not a number, and a missing key gives an empty vector, which the size
    // checks then report.
    std::vector<long long> clock;
    auto found = probe.find("frame_clock");
    if (found == probe.end()) return clock;
    std::istringstream readings(found->second);
    for (long long value = 0; readings >> value;) clock.push_back(value);
    return clock;
}

}  // namespace

TEST_CASE("stand-in: --help documents the command line; bad command lines exit with code 2") {
    ProcessResult help = RunStandin({L"--help"});
    REQUIRE_FINISHED(help);
    CHECK_EXIT(help, 0);
    // Each listed string must appear somewhere in the help output; most pair an option with its
    // value placeholder, so a renamed placeholder fails here as well.
    for (const char* option : {"Usage: OrvaneStandin.exe", "--asi PATH", "--initialize-asi", "--mouse-const",
                               "--key VK@MS", "--focus-away", "--corrupt-row", "--results FILE", "--mouse-keys",
                               "--dt-jitter SEED:F", "--extra-cameras N", "7 a fault on a host page"}) {
        CHECK_MESSAGE(help.output.find(option) != std::string::npos, option);
    }

    struct BadLine {
        std::vector<std::wstring> args;
        const char* message;
    };
    // Each bad line runs a real child process; only a substring of the message is required,
    // because the output goes on with "(see --help)" and may hold more.
    const BadLine bad[] = {
        {{L"--frames", L"10", L"--no-such-option"}, "unknown option --no-such-option"},
        {{L"--initialize-asi", L"3"}, "bad value '3' for --initialize-asi"},
        {{L"--mouse-keys", L"sideways"}, "bad value 'sideways' for --mouse-keys"},
        {{L"--dt-jitter", L"7:1.5"}, "bad value '7:1.5' for --dt-jitter"},
        {{L"--extra-cameras", L"15"}, "bad value '15' for --extra-cameras"},
        {{L"--obstruction-null", L"20:10"}, "bad value '20:10' for --obstruction-null"},
        {{L"--camera2-frames", L"020:010"}, "bad value '020:010' for --camera2-frames"},
    };
    for (const BadLine& line : bad) {
        ProcessResult run = RunStandin(line.args);
        REQUIRE_FINISHED(run);
        // Exit code 2 sets a rejected command line apart from a normal run, which exits 0.
        CHECK_EXIT(run, 2);
        CHECK_MESSAGE(run.output.find(line.message) != std::string::npos, run.output);
    }
}

TEST_CASE("stand-in: frame numbers with leading zeros are decimal, never octal") {
    TempFolder game(L"standin-decimal");
    REQUIRE(!game.Path().empty());
    const std::wstring file = game.File(L"results.csv");
    // Read as octal, 010:020 would be frames 8..16.
    ProcessResult run = RunStandin(Join(QuietStartupOptions(), {L"--game-dir", game.Path(), L"--frames", L"024",
                                                                L"--frame-sleep-ms", L"0", L"--camera2-frames",
                                                                L"010:020", L"--results", file}));
    REQUIRE_EXIT(run, 0);
    Results results;
    REQUIRE(ReadStandinResults(file, results));
    // "024" gives 24 frames; read as octal it would give 20.
    REQUIRE(results.frames.size() == 24);
    for (size_t frame = 0; frame < results.frames.size(); ++frame) {
        CAPTURE(frame);
        // Frames are counted from 0, and the second camera is active on frames 10 through 20
        // inclusive, so the range holds 11 frames.
        CHECK(results.At(frame, "camera") == (frame >= 10 && frame <= 20 ? 1 : 0));
    }
}

TEST_CASE("stand-in: without plug-ins the stock camera follows the mouse, the same at any pacing") {
    TempFolder game(L"standin-stock");
    REQUIRE(!game.Path().empty());
    // The script mixes a '#' comment line, CRLF endings and spaces around the numbers, so the
    // mouse file reader must accept all three.
    std::string script = "# 30 frames right, then 30 frames of vertical motion\r\n";
    for (int i = 0; i < 30; ++i) script += "20,0\r\n";
    for (int i = 0; i < 30; ++i) script += " 0 , -15 \r\n";
    REQUIRE(WriteWholeFile(game.File(L"mouse.txt"), script));

    std::string tables[2];
    // The same script runs twice, unpaced and with a 7 ms sleep per frame, so any value that
    // depends on wall time would differ between the two tables.
    for (int pass = 0; pass < 2; ++pass) {
        std::wstring results = game.File(pass == 0 ? L"fast.csv" : L"paced.csv");
        ProcessResult run = RunStandin(Join(QuietStartupOptions(),
                                            {L"--game-dir", game.Path(), L"--mouse", game.File(L"mouse.txt"),
                                             L"--results", results, L"--frame-sleep-ms", pass == 0 ? L"0" : L"7"}));
        REQUIRE_EXIT(run, 0);
        REQUIRE(ReadWholeFile(results, tables[pass]));
    }
    // The tables are compared as whole files, byte for byte.
    CHECK_MESSAGE(tables[0] == tables[1], "the engine's values depend on the fixed dt only, not on the pacing");

    Results results = ParseStandinResults(tables[0]);
    CHECK(results.summary["frames"] == "60");
    // 30 frames of 20 counts give 600, and 30 frames of -15 give -450.
    CHECK(results.summary["total_counts_x"] == "600");
    CHECK(results.summary["total_counts_y"] == "-450");
    REQUIRE(results.frames.size() == 60);
    const auto& first = results.frames.front();
    // Index 29 is the last frame of the horizontal half, so its yaw is compared with frame 0's,
    // and the last frame's curve position with it.
    const auto& turned = results.frames[29];
    const auto& last = results.frames.back();
    CHECK(first.at("counts_x") == 20);
    CHECK(last.at("counts_y") == -15);
    CHECK_MESSAGE(turned.at("yaw") != first.at("yaw"), "mouse X turns the stock camera");
    CHECK_MESSAGE(last.at("curve_position") != turned.at("curve_position"), "mouse Y moves the curve position");
    // Exact equality requires the summary's final_yaw to print the same value that the last row of
    // the table holds.
    CHECK(std::atof(results.summary["final_yaw"].c_str()) == last.at("yaw"));
}

TEST_CASE("stand-in: a plug-in sees the game's start-up, window, keys and focus changes" * doctest::test_suite("foreground")) {
    TempFolder game(L"standin-probe");
    REQUIRE(!game.Path().empty());
    REQUIRE(CopyFileOver(ProbeAsi(), game.File(L"OrvaneStandinProbe.asi")));
    const std::string ini = "[Fix]\r\nEnabled=1\r\n";
    REQUIRE(WriteWholeFile(game.File(L"settings.ini"), ini));

    // F9 is pressed while the other program's window has the foreground, F8 after the game has it back.
    // Each press lasts 0.8 s, so that the probe sees it however slowly a loaded machine runs its polls.
    ProcessResult run = RunStandin(
        {L"--game-dir", game.Path(), L"--ini", game.File(L"settings.ini"), L"--initialize-asi", L"2",
         L"--patch-getcursorpos", L"2", L"--mouse-const", L"5,0", L"--frames", L"30", L"--focus-away",
         L"1000:5000", L"--key-hold", L"0x78@5000:800", L"--key-hold", L"0x77@8000:800", L"--run-ms", L"11000",
         L"--results", game.File(L"results.csv"), L"--verbose"});
    REQUIRE_EXIT(run, 0);

    std::string copiedIni;
    // The ini passed with --ini must reappear in the game folder, byte for byte, under the
    // plug-in's own ini name.
    CHECK(ReadWholeFile(game.File(L"orvane-raw-mouse-fix.ini"), copiedIni));
    CHECK(copiedIni == ini);
    Results results;
    REQUIRE(ReadStandinResults(game.File(L"results.csv"), results));
    CHECK(results.summary["frames"] == "30");
    // 30 frames of a constant 5 counts in X give 150.
    CHECK(results.summary["total_counts_x"] == "150");

    std::string probeText;
    REQUIRE(ReadWholeFile(game.File(L"standin-probe.txt"), probeText));
    INFO(probeText);
    INFO(run.output);
    auto probe = ParseProbe(probeText);
    CHECK(probe["attach"] == "1");
    // --initialize-asi 2 must reach the plug-in as two InitializeASI calls.
    CHECK(probe["initialize_asi_calls"] == "2");
    CHECK(probe.count("clr_ms") == 1);
    CHECK(probe.count("d3d9_ms") == 1);
    CHECK(probe.count("di_mouse_ms") == 1);
    CHECK(probe["window_class"] == "OrvaneStandinWindow");
    CHECK(probe["window_title"] == WideToUtf8Text(L"Orvane Stand-in \u2013 Spielfenster \u00C4\u00D6\u00DC \u03A9"));
    CHECK(probe["window_client"] == "640x480");
    CHECK(probe["window_foreground"] == "1");
    // --patch-getcursorpos 2 must leave exactly two cursor_bytes entries. They share their first
    // byte and differ as a whole, so the two patches are distinct.
    REQUIRE(probe.count("cursor_bytes_2") == 1);
    CHECK(probe.count("cursor_bytes_3") == 0);
    CHECK(probe["cursor_bytes_1"].substr(0, 2) == "E9");
    CHECK(probe["cursor_bytes_2"].substr(0, 2) == "E9");
    CHECK(probe["cursor_bytes_1"] != probe["cursor_bytes_2"]);
    CHECK(ProbeEntries(probe, "focus_") == "ours; away; ours");
    // Each key entry names the virtual key in hex and whose window had the foreground when the
    // probe saw it.
    CHECK(ProbeEntries(probe, "key_") == "0x78 away; 0x77 ours");
    CHECK(probe["detach"] == "process exit");
}

TEST_CASE("stand-in: the performance counter a plug-in reads moves by exactly each frame's time") {
    struct ClockCase {
        const char* what;
        std::vector<std::wstring> args;
        // game selects the checks below: the exact-step checks for the game clock, or only
        // ordering for the system's counter.
        bool game;             // game time; else the system's counter
        long long pauseFrame;  // the --pause frame, or -1
        double pauseSeconds;
    };
    // In the second case the hitch sets frame 10's dt to 0.3 s, and the pause adds 250 ms, as 0.25
    // s, on top of frame 20's dt.
    const ClockCase cases[] = {
        {"60 fps, frames unpaced", {L"--frame-sleep-ms", L"0"}, true, -1, 0.0},
        {"20 fps with jitter, a 0.3 s hitch and a 250 ms pause",
         {L"--fps", L"20", L"--dt-jitter", L"7:0.5", L"--hitch", L"10:0.3", L"--pause", L"20:250"}, true, 20, 0.25},
        {"--clock wall", {L"--clock", L"wall", L"--frame-sleep-ms", L"0"}, false, -1, 0.0},
    };
    for (const ClockCase& c : cases) {
        CAPTURE(c.what);
        TempFolder game(L"standin-clock");
        REQUIRE(!game.Path().empty());
        REQUIRE(CopyFileOver(ProbeAsi(), game.File(L"OrvaneStandinProbe.asi")));
        // The probe is loaded by --asi here, and the case's options come after the fixed ones,
        // followed by the quiet start-up options.
        ProcessResult run = RunStandin(Join({L"--asi", game.File(L"OrvaneStandinProbe.asi"), L"--frames", L"30",
                                             L"--mouse-const", L"3,1", L"--results", game.File(L"results.csv")},
                                            Join(c.args, QuietStartupOptions())));
        REQUIRE_EXIT(run, 0);
        Results results;
        REQUIRE(ReadStandinResults(game.File(L"results.csv"), results));
        CHECK(results.summary["clock"] == (c.game ? "game" : "wall"));
        std::string probeText;
        REQUIRE(ReadWholeFile(game.File(L"standin-probe.txt"), probeText));
        INFO(probeText);
        auto probe = ParseProbe(probeText);
        // With the game clock the probe's import of the counter is redirected; with --clock wall
        // it reaches the system's own.
        CHECK(probe["clock_import"] == (c.game ? "redirected" : "system"));
        const double frequency = std::atof(probe["clock_frequency"].c_str());
        REQUIRE(frequency > 0.0);
        const std::vector<long long> clock = ProbeFrameClock(probe);
        REQUIRE(clock.size() == 30);
        REQUIRE(results.frames.size() == 30);
        // The system's counter follows real time, so only its order can be checked: each reading
        // is no earlier than the one before.
        if (!c.game) {
            for (size_t i = 1; i < clock.size(); ++i) CHECK(clock[i] >= clock[i - 1]);
            continue;
        }
        // Each frame's reading is the one before plus that frame's dt (and a pause's gap), within the
        // counter's one-tick rounding; over the run the steps add up with no drift.
        double sum = 0.0;
        for (size_t i = 1; i < clock.size(); ++i) {
            CAPTURE(i);
            // For example, at a frequency of 10,000,000 and a dt of 1/60 s, the expected step is
            // llround(166666.67) = 166667 ticks.
            const double step = results.At(i, "dt") + (static_cast<long long>(i) == c.pauseFrame ? c.pauseSeconds : 0.0);
            CHECK(std::llabs(clock[i] - clock[i - 1] - std::llround(step * frequency)) <= 1);
            sum += step;
        }
        // Summing 29 rounded steps could drift by up to 29 ticks. Holding the total to one tick
        // requires the counter to track the exact time and round each reading from it.
        CHECK(std::llabs(clock.back() - clock.front() - std::llround(sum * frequency)) <= 1);
        if (c.pauseFrame >= 0) {
            CHECK(results.At(10, "dt") == doctest::Approx(0.3));
            // With no jitter, frame 11 at 20 fps would last 1/20 s, so a different value shows the
            // jitter applied.
            CHECK(results.At(11, "dt") != doctest::Approx(0.05));  // the jitter, around 1/20 s
        }
    }
}

TEST_CASE("stand-in: camera rounds call every GetTweakYaw before every curve step, the aimer between them") {
    TempFolder game(L"standin-rounds");
    REQUIRE(!game.Path().empty());
    // Twelve cameras; frame 2 aims; camera 5 is destroyed in frame 3 between its two calls; camera 7
    // stops updating from frame 4 on while the others go on.
    ProcessResult run = RunStandin(Join({L"--frames", L"6", L"--mouse-const", L"4,2", L"--camera-rounds", L"12",
                                         L"--aim-frames", L"2:2", L"--destroy-camera", L"5@3", L"--camera-stops", L"7@4",
                                         L"--call-order-log", game.File(L"order.txt"), L"--results",
                                         game.File(L"results.csv")},
                                        QuietStartupOptions()));
    REQUIRE_EXIT(run, 0);
    // Builds one round as space-separated entries such as "y0 y1 y2", one letter plus the camera
    // number.
    auto round = [](char kind, std::vector<int> cameras) {
        std::string text;
        for (int camera : cameras) text += std::string(text.empty() ? "" : " ") + kind + std::to_string(camera);
        return text;
    };
    std::vector<int> all;
    for (int camera = 0; camera < 12; ++camera) all.push_back(camera);
    std::vector<int> later;  // from frame 4: without the destroyed and the stopped camera
    for (int camera : all) {
        if (camera != 5 && camera != 7) later.push_back(camera);
    }
    const std::string full = round('y', all) + " " + round('c', all);
    // Each log line is the frame number, then its calls in order. y is a GetTweakYaw call, c a
    // curve step, a the aimer, and x5 the destruction of camera 5. In frame 3, camera 5 makes its
    // y call, and x5 takes the place of its c call.
    const std::vector<std::string> expected = {
        "0: " + full,
        "1: " + full,
        "2: " + round('y', all) + " a " + round('c', all),
        "3: " + round('y', all) + " " + round('c', {0, 1, 2, 3, 4}) + " x5 " + round('c', {6, 7, 8, 9, 10, 11}),
        "4: " + round('y', later) + " " + round('c', later),
        "5: " + round('y', later) + " " + round('c', later),
    };
    std::string text;
    REQUIRE(ReadWholeFile(game.File(L"order.txt"), text));
    CHECK(SplitLines(text) == expected);
    // The stock functions counted the calls the log names: 68 GetTweakYaw, 67 curve steps, and the aimer
    // once through each of its two call sites.
    Results results;
    REQUIRE(ReadStandinResults(game.File(L"results.csv"), results));
    // GetTweakYaw runs 12 times in each of frames 0 to 3 and 10 times in frames 4 and 5: 48 + 20 =
    // 68. Curve steps are 36 in frames 0 to 2, 11 in frame 3 and 20 in frames 4 and 5: 67.
    CHECK(results.summary["stock_get_tweak_yaw"] == "68");
    CHECK(results.summary["stock_curve_position"] == "67");
    CHECK(results.summary["aimer_updates"] == "2");
}

TEST_CASE("stand-in: plug-ins load as a loader loads them: game folder, scripts\\, plugins\\, each path once, in its own folder") {
    TempFolder game(L"standin-folders");
    REQUIRE(!game.Path().empty());
    const std::wstring scripts = game.File(L"scripts"), sub = game.File(L"scripts\\sub"), plugins = game.File(L"plugins");
    // CreateDirectoryW makes one level only, so scripts has to exist before scripts\sub is made.
    for (const std::wstring& folder : {scripts, sub, plugins}) REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
    // Names sorted against the folder order, so that only the order of the folders can give the right order.
    const std::wstring placed[] = {game.File(L"D.asi"), sub + L"\\C.asi", scripts + L"\\B.asi", plugins + L"\\A.asi"};
    for (const std::wstring& asi : placed) REQUIRE(CopyFileOver(ProbeAsi(), asi));
    ProcessResult run = RunStandin(Join({L"--game-dir", game.Path(), L"--frames", L"3", L"--verbose"}, QuietStartupOptions()));
    REQUIRE_EXIT(run, 0);
    INFO(run.output);
    size_t at = 0;
    for (const std::wstring& asi : placed) {
        const std::string path = WideToUtf8Text(asi);
        CAPTURE(path);
        // Each load is logged as "asi: loaded <path> at ", and the trailing " at " keeps one path
        // from matching the start of another.
        const size_t line = run.output.find("asi: loaded " + path + " at ");
        REQUIRE(line != std::string::npos);
        // Each load line must come no earlier in the output than the one before, which enforces
        // the order of placed.
        CHECK(line >= at);
        at = line;
        // While it loads and while its InitializeASI runs, the plug-in's folder is the current one.
        const std::wstring folder = asi.substr(0, asi.find_last_of(L'\\'));
        std::string probeText;
        // Each copy of the probe writes its file into the current folder, so finding the file
        // beside each plug-in already shows where it ran.
        REQUIRE(ReadWholeFile(folder + L"\\standin-probe.txt", probeText));
        auto probe = ParseProbe(probeText);
        // The paths are compared without regard to case, because Windows paths may come back in a
        // different case.
        CHECK(_stricmp(probe["cwd_attach"].c_str(), WideToUtf8Text(folder).c_str()) == 0);
        CHECK(_stricmp(probe["cwd_initialize"].c_str(), WideToUtf8Text(folder).c_str()) == 0);
    }

    // The same file named twice, once by another spelling of its path: loaded once.
    ProcessResult twice = RunStandin(Join({L"--asi", game.File(L"D.asi"), L"--asi", game.File(L"scripts\\..\\d.ASI"),
                                           L"--frames", L"1", L"--verbose"},
                                          QuietStartupOptions()));
    REQUIRE_EXIT(twice, 0);
    INFO(twice.output);
    size_t loads = 0;
    // Counts every occurrence of the load line, each search starting one character past the last
    // hit.
    for (size_t found = twice.output.find("asi: loaded "); found != std::string::npos;
         found = twice.output.find("asi: loaded ", found + 1))
        ++loads;
    CHECK(loads == 1);
    CHECK(twice.output.find("already loaded, skipped") != std::string::npos);
    std::string probeText;
    REQUIRE(ReadWholeFile(game.File(L"standin-probe.txt"), probeText));
    // The skipped second load must not call InitializeASI again.
    CHECK(ParseProbe(probeText)["initialize_asi_calls"] == "1");
}

TEST_CASE("stand-in: --plugin-dir watches plug-ins that another loader loaded, and waits on their log") {
    // The game folder holds its own copy of the stand-in; its d3d9.dll is another loader that loads the
    // folder's plug-ins (the probe and the built plug-in) in its DllMain when the game loads it.
    TempFolder game(L"standin-foreign");
    REQUIRE(!game.Path().empty());
    // The copied executable runs from the game folder, where Windows looks first for d3d9.dll, so
    // the folder's foreign loader is the one that loads.
    REQUIRE(CopyFileOver(StandinExe(), game.File(L"OrvaneStandin.exe")));
    REQUIRE(CopyFileOver(BuildFile(L"standin\\app\\clr.dll"), game.File(L"clr.dll")));
    REQUIRE(CopyFileOver(BuildFile(L"tests\\fixtures\\OrvaneForeignLoader.dll"), game.File(L"d3d9.dll")));
    REQUIRE(CopyFileOver(ProbeAsi(), game.File(L"OrvaneStandinProbe.asi")));
    REQUIRE(InstallBuiltPlugin(game, "[Fix]\r\nEnabled=1\r\n"));
    ProcessResult run = RunProcess(game.File(L"OrvaneStandin.exe"),
                                   {L"--plugin-dir", game.Path(), L"--frames-after-log", L"fix: installed", L"--frames",
                                    L"20", L"--frame-sleep-ms", L"0", L"--mouse-const", L"3,0", L"--results",
                                    game.File(L"results.csv"), L"--verbose"},
                                   ChildRunTimeoutMs);
    REQUIRE_EXIT(run, 0);
    INFO(run.output);
    // No "asi: loaded" line means the program loaded no plug-in itself; both plug-ins came through
    // the foreign loader.
    CHECK(run.output.find("asi: loaded ") == std::string::npos);  // the stand-in itself loaded nothing
    for (const wchar_t* asi : {L"OrvaneStandinProbe.asi", L"OrvaneRawMouseFix.asi"}) {
        CHECK_MESSAGE(run.output.find(WideToUtf8Text(game.File(asi)) + " at ") != std::string::npos, WideToUtf8Text(asi));
    }
    CHECK(run.output.find("was loaded by another loader; watched from now on") != std::string::npos);
    // The first frame waited for the plug-in's log in that folder.
    CHECK(run.output.find("game: \"fix: installed\" in the plug-in's log") != std::string::npos);
    // Its tone was recorded and its clock is the game's, as for a plug-in the stand-in loads itself.
    Results results;
    REQUIRE(ReadStandinResults(game.File(L"results.csv"), results));
    CHECK(results.summary["tones"] == "440/10");
    std::string probeText;
    REQUIRE(ReadWholeFile(game.File(L"standin-probe.txt"), probeText));
    INFO(probeText);
    auto probe = ParseProbe(probeText);
    CHECK(probe["clock_import"] == "redirected");
    const double frequency = std::atof(probe["clock_frequency"].c_str());
    const std::vector<long long> clock = ProbeFrameClock(probe);
    REQUIRE(clock.size() == 20);
    // No --fps is given, so each frame must step the counter by frequency/60 ticks, within one
    // tick.
    for (size_t i = 1; i < clock.size(); ++i) CHECK(std::llabs(clock[i] - clock[i - 1] - std::llround(frequency / 60.0)) <= 1);
}
