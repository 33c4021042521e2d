// The stand-in's command line: every option comes from one table, numbers follow one grammar (decimal,
// or hexadecimal after 0x; leading zeros never octal), and --help lists every row of the table.
#include <doctest/doctest.h>

#include <set>
#include <string>
#include <vector>

#include "OptionTable.h"
#include "CommandLine.h"

namespace {

// Packs args into a wide argv behind a fixed program name, as a process would receive it. The
// vector is taken by value, so each &arg[0] points into a buffer that lives and stays writable for
// the whole ParseOptions call; an empty argument still yields a valid pointer to its terminator.
bool Parse(std::vector<std::wstring> args, StandinOptions& options, std::string& error) {
    std::vector<wchar_t*> argv{const_cast<wchar_t*>(L"OrvaneStandin.exe")};
    for (std::wstring& arg : args) argv.push_back(&arg[0]);
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Widens nothing and checks nothing: each wchar_t is cut down to a char, which keeps the ASCII
// option text readable in failure messages.
std::string Narrowed(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST_CASE("stand-in options: whole numbers are decimal or 0x hex, and leading zeros never read as octal") {
    struct Case {
        std::vector<std::wstring> args;
        // Picks the one parsed field a row checks and widens it to long long, so every row
        // compares in one type; the captureless lambdas in the table convert to this plain
        // function pointer.
        long long (*read)(const StandinOptions&);
        long long expected;
    };
    // Each row parses on its own, so one option's value never leaks into the next row. Composite
    // values keep one number grammar in every field: "010:020" gives 10 and 20, "0x77@010:020"
    // gives a hold of 20, and "-1" for --clr-delay-ms maps to NeverMs rather than to a number.
    const Case cases[] = {
        // Octal would give 8 and 16 here: the second camera would take frames 8..16.
        {{L"--camera2-frames", L"010:020"}, [](auto& o) { return (long long)o.curve.secondCameraRanges.at(0).first; }, 10},
        {{L"--camera2-frames", L"010:020"}, [](auto& o) { return (long long)o.curve.secondCameraRanges.at(0).last; }, 20},
        {{L"--frames", L"010"}, [](auto& o) { return (long long)o.frames; }, 10},
        {{L"--frames", L"08"}, [](auto& o) { return (long long)o.frames; }, 8},  // not even an octal number
        {{L"--frames", L"0x10"}, [](auto& o) { return (long long)o.frames; }, 16},
        {{L"--frames", L"0X1f"}, [](auto& o) { return (long long)o.frames; }, 31},
        {{L"--stock-sets-chase-bits", L"010:012:010"}, [](auto& o) { return (long long)o.curve.stockSetsBits.at(0).first; }, 10},
        {{L"--stock-sets-chase-bits", L"010:012:010"}, [](auto& o) { return (long long)o.curve.stockSetsBits.at(0).bits; }, 10},
        {{L"--key-before-curve-step", L"010@010"}, [](auto& o) { return (long long)o.curve.keyBeforeCurveStep; }, 10},
        {{L"--key-before-curve-step", L"010@010"}, [](auto& o) { return (long long)o.curve.keyBeforeCurveStepFrame; }, 10},
        {{L"--wait-for-hooks-ms", L"0100"}, [](auto& o) { return (long long)o.curve.waitForHooksMs; }, 100},
        {{L"--no-camera-frames", L"010:011"}, [](auto& o) { return (long long)o.cameraFix.noCameraFirst.at(0); }, 10},
        {{L"--pause", L"010:0100"}, [](auto& o) { return (long long)o.cameraFix.pauses.at(0).ms; }, 100},
        {{L"--preset-flags", L"010,0x10"}, [](auto& o) { return (long long)o.cameraFix.presetChaseFlags; }, 10},
        {{L"--preset-flags", L"010,0x10"}, [](auto& o) { return (long long)o.cameraFix.presetSettingsFlags; }, 16},
        {{L"--prehook-late-slot", L"0148"}, [](auto& o) { return (long long)o.cameraFix.lateSlots.at(0); }, 148},
        {{L"--prehook-slot", L"0x148"}, [](auto& o) { return (long long)o.prehookSlots.at(0); }, 0x148},
        {{L"--aim-frames", L"010:011"}, [](auto& o) { return (long long)o.aimRanges.at(0).first; }, 10},
        {{L"--aim-target", L"zb@010:011"}, [](auto& o) { return (long long)o.aim.targets.at(0).first; }, 10},
        {{L"--aim-name-late", L"Update@010"}, [](auto& o) { return (long long)o.aim.lateFrame; }, 10},
        {{L"--aim-view", L"010:1:25:0"}, [](auto& o) { return (long long)o.aim.views.at(0).frame; }, 10},
        {{L"--key", L"010@0100"}, [](auto& o) { return (long long)o.keys.at(0).virtualKey; }, 10},
        {{L"--key-hold", L"0x77@010:020"}, [](auto& o) { return (long long)o.keys.at(0).holdMs; }, 20},
        {{L"--frame-after-log", L"0100@a@b"}, [](auto& o) { return (long long)o.frameLogWaits.at(0).frame; }, 100},
        // The first '@' ends the frame: the text keeps the rest, '@' and all.
        {{L"--frame-after-log", L"0100@a@b"},
         [](auto& o) { return (long long)(o.frameLogWaits.at(0).text == "a@b"); }, 1},
        {{L"--corrupt-row", L"010"}, [](auto& o) { return (long long)o.corruptRows.at(0); }, 10},
        {{L"--input-bools", L"010"}, [](auto& o) { return (long long)o.inputBools; }, 10},
        {{L"--clr-delay-ms", L"-1"}, [](auto& o) { return (long long)o.clrDelayMs; }, NeverMs},
        {{L"--header", L"timestamp=0x52B0847E"}, [](auto& o) { return (long long)o.headerChanges.at(0).value; }, 0x52B0847E},
    };
    for (const Case& c : cases) {
        // Only the first two arguments are shown, which covers every row because each row has
        // exactly an option and one value.
        const std::string shown = Narrowed(c.args[0] + L" " + c.args[1]);
        StandinOptions options;
        std::string error;
        CHECK_MESSAGE(Parse(c.args, options, error), shown, ": ", error);
        // The field is read only after a clean parse, because a failed parse can leave the vectors
        // empty and the .at(0) inside the reader would then throw instead of reporting the row.
        if (error.empty()) CHECK_MESSAGE(c.read(options) == c.expected, shown);
    }
}

TEST_CASE("stand-in options: a bad or missing value is an error that names the option") {
    struct Case {
        std::vector<std::wstring> args;
        const char* error;
    };
    // Every value error quotes the raw text unchanged, even an empty or space-led one, as "bad
    // value '<text>' for <option> (see --help)". The rows reject a sign, whitespace, a fraction,
    // trailing letters, a bare "0x", overflow, a reversed range such as 020:010, a range with a
    // third field, a slot past 32 bits, a key without its @MS part and non-finite floats. The
    // mutually exclusive mouse options are the one message without the "(see --help)" tail.
    const Case cases[] = {
        {{L"--frames", L"0x"}, "bad value '0x' for --frames (see --help)"},
        {{L"--frames", L"1.5"}, "bad value '1.5' for --frames (see --help)"},
        {{L"--frames", L"+5"}, "bad value '+5' for --frames (see --help)"},
        {{L"--frames", L" 5"}, "bad value ' 5' for --frames (see --help)"},
        {{L"--frames", L"5x"}, "bad value '5x' for --frames (see --help)"},
        {{L"--frames", L"-"}, "bad value '-' for --frames (see --help)"},
        {{L"--frames", L""}, "bad value '' for --frames (see --help)"},
        {{L"--frames", L"99999999999999999999999"}, "bad value '99999999999999999999999' for --frames (see --help)"},
        {{L"--camera2-frames", L"020:010"}, "bad value '020:010' for --camera2-frames (see --help)"},
        {{L"--camera2-frames", L"1:2:3"}, "bad value '1:2:3' for --camera2-frames (see --help)"},
        {{L"--prehook-slot", L"0x100000000"}, "bad value '0x100000000' for --prehook-slot (see --help)"},
        {{L"--key", L"0x77"}, "bad value '0x77' for --key (see --help)"},
        {{L"--dt", L"nan"}, "bad value 'nan' for --dt (see --help)"},
        {{L"--slider", L"inf"}, "bad value 'inf' for --slider (see --help)"},
        {{L"--curve", L"square"}, "bad value 'square' for --curve (see --help)"},
        {{L"--asi-load-from", L"dllmain"}, "bad value 'dllmain' for --asi-load-from (see --help)"},
        {{L"--aim-view", L"1:0:70:0:splat"}, "bad value '1:0:70:0:splat' for --aim-view (see --help)"},
        {{L"--frame-after-log", L"100"}, "bad value '100' for --frame-after-log (see --help)"},
        {{L"--frame-after-log", L"100@"}, "bad value '100@' for --frame-after-log (see --help)"},
        {{L"--frame-after-log", L"x@text"}, "bad value 'x@text' for --frame-after-log (see --help)"},
        {{L"--keep-alive-until-log", L""}, "bad value '' for --keep-alive-until-log (see --help)"},
        {{L"--frames", L"10", L"--frames"}, "option --frames needs a value (see --help)"},
        {{L"--no-such-option"}, "unknown option --no-such-option (see --help)"},
        {{L"frames"}, "unexpected argument 'frames' (see --help)"},
        {{L"--mouse", L"m.txt", L"--mouse-const", L"1,1"}, "--mouse and --mouse-const exclude each other"},
    };
    // Each row needs both a false return and the exact error text, so rewording any message fails
    // here.
    for (const Case& c : cases) {
        StandinOptions options;
        std::string error;
        CHECK_FALSE(Parse(c.args, options, error));
        CHECK(error == c.error);
    }
}

TEST_CASE("stand-in options: --help lists every row of the option table, and every row parses") {
    const std::string usage = UsageText();
    std::set<std::string> names;
    // Walks the table itself, so a row added later is covered without touching this test.
    for (const OptionRow& row : OptionTable()) {
        CAPTURE(row.name);
        // std::set::insert returns false in .second for a name already present, which catches a
        // duplicate row.
        CHECK(names.insert(row.name).second);
        // FindOption must return the address of the row itself, so lookup goes through this same
        // table and not through a copy or a second list.
        CHECK(FindOption(row.name) == &row);
        REQUIRE(row.help != nullptr);
        CHECK(row.help[0] != '\0');
        // The listed form is newline, two spaces, name, an optional space and value placeholder,
        // then a space. The trailing space keeps a short name such as --frames from being found as
        // the start of a longer one such as --frames-after-log.
        const std::string listed = std::string("\n  ") + row.name + (row.value ? std::string(" ") + row.value : "") + " ";
        CHECK_MESSAGE(usage.find(listed) != std::string::npos, "--help lacks: ", listed);
        // Only the help text up to its first newline is looked for, so a help that runs over
        // several lines is matched by its first line alone.
        CHECK_MESSAGE(usage.find(std::string(row.help).substr(0, std::string(row.help).find('\n'))) != std::string::npos,
                      "--help lacks the help of ", row.name);

        // A flag takes no value; an option with a value refuses to go without one.
        StandinOptions options;
        std::string error;
        // Widens the ASCII name one char per wchar_t to pass it as an argument.
        const std::wstring name(row.name, row.name + std::string(row.name).size());
        // Given alone, a flag must parse cleanly, and an option that takes a value must fail with
        // the needs-a-value message rather than read past the end of argv.
        if (row.value == nullptr) {
            CHECK(Parse({name}, options, error));
        } else {
            CHECK_FALSE(Parse({name}, options, error));
            CHECK(error == "option " + std::string(row.name) + " needs a value (see --help)");
        }
    }
}
