// The cells and lines of the results file (Results.h), as the game loop and every scenario write them.
#pragma once
#include <cstddef>
#include <string>

struct ResultColumn {
    const char* name;                              // header cell; tools read columns by this name
    void (*write)(std::string& cell, size_t row);  // the cell of row (0-based frame) from its owner's records
};

// Cell formats. %.9g keeps a float's value exactly and prints whole rotation units without a fraction;
// flags are decimal so that every cell reads as a number.
void WholeCell(std::string& cell, long long value);
void RealCell(std::string& cell, double value);
void ExactCell(std::string& cell, double value);         // double-precision pitches
void MillisecondsCell(std::string& cell, double value);
// A summary line ("summary,NAME,VALUE") with its CR LF.
void AppendLine(std::string& out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
// The whole text into a new file at path (replacing one that is there); false when that failed.
bool WriteTextFile(const std::wstring& path, const std::string& text);
