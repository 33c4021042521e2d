// Reading the plug-in's trace file ("t_ms,kind,a,b,f0..f7" records after "#" comment lines).
#pragma once
#include <string>
#include <vector>

struct TraceCsvRecord {
    size_t line = 0;       // index into TraceCsv::lines
    std::string time;      // the t_ms cell as written
    std::string body;      // the rest of the line after t_ms: "kind,a,b,f0,...,f7" as written
    unsigned kind = 0;
    unsigned long a = 0, b = 0;
    double f[8] = {};
};

struct TraceCsv {
    std::vector<std::string> lines;    // every line, comments included, without line ends
    std::vector<TraceCsvRecord> records;  // the lines that hold all twelve cells, in file order
};

// Splits a record line at its first comma into the time cell and the rest; false for lines without one.
bool SplitTraceTime(const std::string& line, std::string& time, std::string& body);
TraceCsv ParseTrace(const std::string& text);
// The file at path; false when it cannot be read.
bool ReadTrace(const std::wstring& path, TraceCsv& out);
// The records of one kind, in file order.
std::vector<TraceCsvRecord> TraceRecordsOfKind(const TraceCsv& trace, unsigned kind);
