// The stand-in's results file, read by column name: summary lines, calling-convention faults and one row
// per frame. Column groups are appended as the stand-in grows, so nothing here depends on positions.
#pragma once
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using StandinRow = std::map<std::string, double>;

struct StandinResults {
    std::map<std::string, std::string> summary;  // "summary,name,value" lines (an empty value is left out)
    std::vector<std::string> faults;             // "convention_fault,..." lines, whole
    std::vector<StandinRow> frames;              // one row per frame, by column name
    double At(size_t frame, const char* column) const { return frames.at(frame).at(column); }
};

inline std::vector<std::string> SplitCsvCells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ',')) cells.push_back(cell);
    return cells;
}

// Reads CR LF or LF text; rows whose cell count differs from the header's are skipped.
inline StandinResults ParseStandinResults(const std::string& text) {
    StandinResults results;
    std::vector<std::string> columns;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> cells = SplitCsvCells(line);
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
