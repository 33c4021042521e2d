// Every command-line option of the stand-in, declared once: its name, the grammar of its value, its
// help text and where the value goes. The parser and --help are both made from this table, so a new
// option is one row (and the field it fills).
#pragma once
#include <string>
#include <vector>

struct StandinOptions;

struct OptionRow {
    const char* section;  // --help heading the row is listed under; rows of one section stay together
    const char* name;     // "--frames"
    const char* value;    // the value's grammar as --help shows it ("N", "A:B"); nullptr for a flag
    const char* help;     // what it does; '\n' starts a continuation line
    // Parses value (empty for a flag) into options; false for a bad value, which ends the run with exit 2.
    bool (*apply)(StandinOptions& options, const std::wstring& value);
};

const std::vector<OptionRow>& OptionTable();
// The row of that name, or nullptr.
const OptionRow* FindOption(const std::string& name);
