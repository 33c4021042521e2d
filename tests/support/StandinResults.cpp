/*
 * Parses the results CSV line by line. A "frame" line sets the column names, and each later row
 * with the same cell count becomes a map from those names to numbers.
 */
#include "StandinResults.h"

#include <cstdlib>

#include "TestSupport.h"
#include "TextLines.h"

StandinResults ParseStandinResults(const std::string& text) {
    StandinResults results;
    std::vector<std::string> columns;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty()) continue;
        const std::vector<std::string> cells = SplitCsvCells(line);
        // A "summary,name," line splits into only two cells, so an empty value is never stored.
        if (cells.size() == 3 && cells[0] == "summary") {
            results.summary[cells[1]] = cells[2];
        } else if (cells[0] == "convention_fault") {
            results.faults.push_back(line);
        } else if (cells[0] == "frame") {
            columns = cells;
        } else if (!columns.empty() && cells.size() == columns.size()) {
            StandinRow row;
            for (size_t i = 0; i < cells.size(); ++i) row[columns[i]] = std::atof(cells[i].c_str());
            results.frames.push_back(row);
        }
    }
    return results;
}

bool ReadStandinResults(const std::wstring& path, StandinResults& out) {
    std::string text;
    if (!ReadWholeFile(path, text)) return false;
    out = ParseStandinResults(text);
    return true;
}
