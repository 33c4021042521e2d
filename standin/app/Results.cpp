/*
 * Builds the whole results text in memory and writes it in one go. The summary block comes first:
 * frame totals summed over the game thread's records, the final camera values, the engine counts,
 * the convention faults, the recorded tones and each scenario's summarize hook. An empty line
 * follows, then a header and one CSV row per frame record. Header and rows are made from the same
 * column list, so every cell stays under its name.
 */
#include "Results.h"

#include <windows.h>

#include "GameLoop.h"
#include "StandinLog.h"
#include "ToneRecorder.h"
#include "scenarios/Scenario.h"

namespace {

// The game loop's own columns: the frame, its counts and the camera values after it.
const std::vector<ResultColumn>& GameColumns() {
    // ResultColumn::write is a plain function pointer, so the lambdas cannot capture; they reach
    // the records through this static reference, which is bound on the first call.
    static const std::vector<FrameRecord>& records = GameRecords();  // complete once the game thread has ended
    static const std::vector<ResultColumn> columns = {
        {"frame", [](auto& c, size_t i) { WholeCell(c, records[i].frame); }},
        {"counts_x", [](auto& c, size_t i) { WholeCell(c, records[i].counts.x); }},
        {"counts_y", [](auto& c, size_t i) { WholeCell(c, records[i].counts.y); }},
        {"aim", [](auto& c, size_t i) { WholeCell(c, records[i].aim ? 1 : 0); }},
        {"yaw", [](auto& c, size_t i) { RealCell(c, records[i].camera.yaw); }},
        {"curve_position", [](auto& c, size_t i) { RealCell(c, records[i].camera.curvePosition); }},
        {"view_pitch", [](auto& c, size_t i) { RealCell(c, records[i].camera.viewPitch); }},
        {"aim_yaw_input", [](auto& c, size_t i) { RealCell(c, records[i].camera.aimYawInput); }},
        {"aim_pitch", [](auto& c, size_t i) { RealCell(c, records[i].camera.aimPitch); }},
        {"aim_yaw", [](auto& c, size_t i) { RealCell(c, records[i].camera.aimYaw); }},
    };
    return columns;
}

// Every frame column in file order: the game loop's, then each scenario's. New columns go at the end
// of their table, new scenarios at the end of the list: tools read by name, old files stay comparable.
std::vector<ResultColumn> AllColumns() {
    // The game's columns are copied first, then each scenario's table is appended in list order; a
    // scenario without a table adds no columns.
    std::vector<ResultColumn> all = GameColumns();
    for (const Scenario* scenario : Scenarios()) {
        if (scenario->columns) all.insert(all.end(), scenario->columns->begin(), scenario->columns->end());
    }
    return all;
}

void AppendHeader(std::string& text, const std::vector<ResultColumn>& columns) {
    for (const ResultColumn& column : columns) {
        // Comparing addresses with the first element leaves out the comma before the first cell.
        if (&column != &columns.front()) text += ',';
        text += column.name;
    }
    text += "\r\n";
}

void AppendFrame(std::string& text, const std::vector<ResultColumn>& columns, size_t row) {
    for (const ResultColumn& column : columns) {
        if (&column != &columns.front()) text += ',';
        column.write(text, row);
    }
    text += "\r\n";
}

}  // namespace

bool WriteResults(const std::wstring& path, const StandinOptions& options, const CameraValues& final,
                  const EngineCounts& counts) {
    const std::vector<FrameRecord>& records = GameRecords();
    // Totals sum the signed counts of every frame in 64 bits: frames with counts_x of 10 and -3
    // give 7.
    long long totalX = 0;
    long long totalY = 0;
    for (const FrameRecord& record : records) {
        totalX += record.counts.x;
        totalY += record.counts.y;
    }
    std::string text;
    AppendLine(text, "summary,frames,%u", static_cast<unsigned>(records.size()));
    AppendLine(text, "summary,final_yaw,%.9g", final.yaw);
    AppendLine(text, "summary,curve_position,%.9g", final.curvePosition);
    AppendLine(text, "summary,view_pitch,%.9g", final.viewPitch);
    AppendLine(text, "summary,aim_yaw_input,%.9g", final.aimYawInput);
    AppendLine(text, "summary,aim_pitch,%.9g", final.aimPitch);
    AppendLine(text, "summary,aim_yaw,%.9g", final.aimYaw);
    AppendLine(text, "summary,total_counts_x,%lld", totalX);
    AppendLine(text, "summary,total_counts_y,%lld", totalY);
    AppendLine(text, "summary,stock_axis_accumulate,%lu", counts.axisAccumulate);
    AppendLine(text, "summary,stock_get_tweak_yaw,%lu", counts.getTweakYaw);
    AppendLine(text, "summary,stock_curve_position,%lu", counts.curvePosition);
    AppendLine(text, "summary,aimer_updates,%lu", counts.aimerUpdates);
    AppendLine(text, "summary,foreign_forwarder_calls,%lu", counts.foreignForwarder);
    AppendLine(text, "summary,convention_faults,%u", ConventionFaultCount());
    AppendLine(text, "summary,tones,%s", RecordedTones().c_str());
    for (const std::string& fault : ConventionFaultLines()) AppendLine(text, "convention_fault,%s", fault.c_str());
    for (const Scenario* scenario : Scenarios()) {
        if (scenario->summarize) scenario->summarize(options, text);
    }
    // This empty line is what separates the summary block from the CSV table.
    text += "\r\n";
    const std::vector<ResultColumn> columns = AllColumns();
    AppendHeader(text, columns);
    for (size_t row = 0; row < records.size(); ++row) AppendFrame(text, columns, row);

    const bool ok = WriteTextFile(path, text);
    // GetLastError here gives the code of whichever system call inside WriteTextFile failed last.
    if (!ok) Fail("cannot write the results file %s (%lu)", Utf8(path).c_str(), GetLastError());
    else Step("results: %u frames written to %s", static_cast<unsigned>(records.size()), Utf8(path).c_str());
    return ok;
}
