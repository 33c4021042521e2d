/*
 * Parses the trace CSV. Every line is kept, and each non-comment line with exactly twelve cells
 * becomes a record. A record holds the line's index, its time and body as written, and kind, a, b
 * and f0..f7 as numbers.
 */
#include "TraceCsv.h"

#include <cstdlib>

#include "TestSupport.h"
#include "TextLines.h"

namespace {
constexpr size_t TraceCells = 12;  // t_ms, kind, a, b, f0..f7
}

bool SplitTraceTime(const std::string& line, std::string& time, std::string& body) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) return false;
    time = line.substr(0, comma);
    body = line.substr(comma + 1);
    return true;
}

TraceCsv ParseTrace(const std::string& text) {
    TraceCsv trace;
    trace.lines = SplitLines(text);
    for (size_t i = 0; i < trace.lines.size(); ++i) {
        const std::string& line = trace.lines[i];
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = SplitCsvCells(line);
        // A record whose last cell is empty splits into only eleven cells and is skipped here.
        if (cells.size() != TraceCells) continue;
        TraceCsvRecord record;
        record.line = i;
        // SplitTraceTime cannot fail here, since a twelve-cell line holds commas.
        SplitTraceTime(line, record.time, record.body);
        // Base 0 lets kind, a and b be written either in decimal or as 0x hex.
        record.kind = static_cast<unsigned>(std::strtoul(cells[1].c_str(), nullptr, 0));
        record.a = std::strtoul(cells[2].c_str(), nullptr, 0);
        record.b = std::strtoul(cells[3].c_str(), nullptr, 0);
        for (int k = 0; k < 8; ++k) record.f[k] = std::atof(cells[4 + k].c_str());
        trace.records.push_back(record);
    }
    return trace;
}

bool ReadTrace(const std::wstring& path, TraceCsv& out) {
    std::string text;
    if (!ReadWholeFile(path, text)) return false;
    out = ParseTrace(text);
    return true;
}

std::vector<TraceCsvRecord> TraceRecordsOfKind(const TraceCsv& trace, unsigned kind) {
    std::vector<TraceCsvRecord> out;
    for (const TraceCsvRecord& record : trace.records) {
        if (record.kind == kind) out.push_back(record);
    }
    return out;
}
