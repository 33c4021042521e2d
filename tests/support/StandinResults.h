// The stand-in's results file, read by column name: summary lines, calling-convention faults and one row
// per frame. Column groups are appended as the stand-in grows, so nothing here depends on positions.
#pragma once
#include <map>
#include <string>
#include <vector>

using StandinRow = std::map<std::string, double>;

struct StandinResults {
    std::map<std::string, std::string> summary;  // "summary,name,value" lines (an empty value is left out)
    std::vector<std::string> faults;             // "convention_fault,..." lines, whole
    std::vector<StandinRow> frames;              // one row per frame, by column name
    double At(size_t frame, const char* column) const { return frames.at(frame).at(column); }
};

// Reads CR LF or LF text; rows whose cell count differs from the header's are skipped.
StandinResults ParseStandinResults(const std::string& text);
// The file at path; false when it cannot be read.
bool ReadStandinResults(const std::wstring& path, StandinResults& out);
