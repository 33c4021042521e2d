// Every command-line option of the stand-in, declared once: its name, the grammar of its value, its
// help text and where the value goes. The parser and --help are both made from this table, so a new
// option is one row (and the field it fills). The table is the game's own rows (OptionTable.cpp) and then
// each scenario's rows (scenarios/ScenarioList.cpp), in list order.
#pragma once
#include <string>
#include <vector>

#include "OptionRow.h"

const std::vector<OptionRow>& OptionTable();
// The row of that name, or nullptr.
const OptionRow* FindOption(const std::string& name);
