/*
 * Builds the --help text from the option table, grouped under section headings, and parses argv by
 * looking each argument up in that table and handing the following argument, when the row takes
 * one, to the row's apply function. FramesToRun picks the frame count from the parsed options by a
 * fixed priority.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "OptionTable.h"
#include "OptionValues.h"

namespace {

constexpr size_t HelpColumn = 28;  // where the help text of every row starts

const char* const UsageIntro =
    "Usage: OrvaneStandin.exe [options]\n"
    "A process laid out like the game's reference build: it loads plug-ins (*.asi), starts up like the\n"
    "game (CLR, d3d9.dll, game window, GetCursorPos patch, DirectInput mouse) and runs the camera engine\n"
    "on a game thread. Times (MS) count from the start of the process; -1 as a delay means never.\n"
    "Numbers are decimal, or hexadecimal after 0x; leading zeros do not make them octal.\n";

const char* const ExitCodes =
    "Exit codes: 0 done, 2 bad command line, 3 the image could not be built, 4 results not written,\n"
    "5 a call through a slot or call site broke the calling convention (see the results),\n"
    "6 the game window could not be created, 7 a fault on a host page (a write to read-only data, code\n"
    "run without execute).\n";

void AppendRow(std::string& text, const OptionRow& row) {
    std::string head = std::string("  ") + row.name;
    if (row.value != nullptr) head += std::string(" ") + row.value;
    // Names shorter than the column are padded to it, so "  --frames N" (12 characters) gets 16
    // spaces; longer ones get two spaces and push their help further right.
    head += head.size() < HelpColumn - 1 ? std::string(HelpColumn - head.size(), ' ') : std::string("  ");
    text += head;
    for (const char* c = row.help; *c != '\0'; ++c) {
        text += *c;
        // Each newline in the help is followed by the column's width of spaces so continuation
        // lines line up under the first.
        if (*c == '\n') text += std::string(HelpColumn, ' ');
    }
    text += '\n';
}

}  // namespace

std::string UsageText() {
    // The known headings in their order, then any other heading in the order its first row comes.
    std::vector<std::string> sections(std::begin(HelpSections), std::end(HelpSections));
    for (const OptionRow& row : OptionTable()) {
        if (std::find(sections.begin(), sections.end(), row.section) == sections.end()) sections.push_back(row.section);
    }
    std::string text = UsageIntro;
    for (const std::string& section : sections) {
        bool headed = false;
        for (const OptionRow& row : OptionTable()) {
            if (section != row.section) continue;
            // A heading is written once, before its first row; a known heading without rows prints
            // nothing.
            if (!headed) text += "\n" + section + ":\n";
            headed = true;
            AppendRow(text, row);
        }
    }
    return text + ExitCodes;
}

bool ParseOptions(int argc, wchar_t** argv, StandinOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::wstring name = argv[i];
        if (name == L"-h" || name == L"/?") name = L"--help";  // the short forms people type first
        const OptionRow* row = FindOption(Narrow(name));
        if (row == nullptr) {
            error = name.compare(0, 2, L"--") == 0 ? "unknown option " + Narrow(name) + " (see --help)"
                                                   : "unexpected argument '" + Narrow(name) + "' (see --help)";
            return false;
        }
        std::wstring value;
        // Rows without a value are applied with an empty string; a valued option takes the next
        // argument whatever it looks like, even one starting with --.
        if (row->value != nullptr) {
            if (i + 1 >= argc) {
                error = "option " + Narrow(name) + " needs a value (see --help)";
                return false;
            }
            value = argv[++i];
        }
        if (!row->apply(options, value)) {
            error = "bad value '" + Narrow(value) + "' for " + Narrow(name) + " (see --help)";
            return false;
        }
    }
    // Checked after all arguments, so the exclusion holds in either order.
    if (options.mouseConstant && !options.mouseFile.empty()) {
        error = "--mouse and --mouse-const exclude each other";
        return false;
    }
    return true;
}

int FramesToRun(const StandinOptions& options, int mouseScriptFrames) {
    if (options.frames >= 0) return options.frames;
    // Seconds are divided by dt and rounded: 1.0 s at dt 0.03 gives 33 frames.
    if (options.seconds >= 0.0) return static_cast<int>(std::lround(options.seconds / options.dt));
    if (options.runMs >= 0) return -1;  // bounded by time alone
    if (mouseScriptFrames > 0) return mouseScriptFrames;
    return 120;
}
