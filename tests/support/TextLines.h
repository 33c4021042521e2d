// Splitting the text files the tests read (results, log, trace, probe and dump files) into lines and
// comma-separated cells. The readers of each format build on these.
#pragma once
#include <string>
#include <vector>

// Lines of CR LF or LF text without their line ends; a last line without an end is kept.
std::vector<std::string> SplitLines(const std::string& text);
// The cells of one comma-separated line; no quoting (none of the files uses it).
std::vector<std::string> SplitCsvCells(const std::string& line);
// The lines again, each ended by "\n": how a test shows a log or a file in a failure message.
std::string Joined(const std::vector<std::string>& lines);
