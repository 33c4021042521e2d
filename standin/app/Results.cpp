#include "Results.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "HostImage.h"
#include "StandinLog.h"
#include "ToneRecorder.h"

namespace {

// %.9g keeps a float's value exactly and prints whole rotation units without a fraction.
void AppendLine(std::string& out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
// Never cuts: a frame line grows with every column group, and a cut line would lose whole columns.
void AppendLine(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(length) + 1, format, again);
        out.resize(at + static_cast<size_t>(length));
    }
    va_end(again);
    out += "\r\n";
}

// Columns appended for the camera fix: what happened inside the camera update, flags and times.
const char* FixColumnsHeader() {
    return ",camera_updated,chase_flags,since_input,since_x,since_y,settings_flags,aturn_events,alookup_events,"
           "tweak_yaw_stock,tweak_yaw_out,dutching,combat,initial_rotation,kismet_in,kismet_out,obstruction_yaw_rate,"
           "obstruction_pitch_rate,time_ms,stock_rows";
}

void AppendFixColumns(std::string& line, const FrameRecord& r) {
    const standin::FrameProbe& p = r.probe;
    AppendLine(line, ",%d,%lu,%.9g,%.9g,%.9g,%lu,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%ld,%ld,%ld,%ld,%.3f,%d",
               p.cameraUpdated ? 1 : 0, static_cast<unsigned long>(p.chaseFlags), p.sinceInput, p.sinceX, p.sinceY,
               static_cast<unsigned long>(p.settingsFlags), p.aTurnEvents, p.aLookUpEvents, p.tweakYawStock,
               p.tweakYawOut, p.dutching, p.combat, p.initialRotation, static_cast<long>(p.kismetYawIn),
               static_cast<long>(p.kismetYawOut), static_cast<long>(p.obstructionYawRate),
               static_cast<long>(p.obstructionPitchRate), r.timeMs, p.stockRows);
}

// The cost of one QueryPerformanceCounter call on this machine, the unit the slot timings compare to.
long long CounterTicksPer1000Calls() {
    long long best = -1;
    for (int round = 0; round < 5; ++round) {
        const long long ticks = standin::CounterCallTicks(1000);
        if (best < 0 || ticks < best) best = ticks;
    }
    return best;
}

// The curve step's columns, after the older ones. Flags in decimal so every cell reads as a number.
const char* CurveColumns() {
    return ",camera,position_in,stock_position,position,stock_view_pitch,cam_view_pitch,chase_flags_before,"
           "chase_flags_seen,chase_flags_after,settings_flags_before,settings_flags_seen,settings_flags_after,"
           "curve_calls,slot_ticks,stock_ticks";
}

void CurveCells(const CurveStepValues& c, char* out, size_t size) {
    std::snprintf(out, size, ",%d,%.9g,%.9g,%.9g,%.17g,%.17g,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lld,%lld", c.camera, c.positionIn,
                  c.stockPosition, c.position, c.stockViewPitch, c.viewPitch, static_cast<unsigned long>(c.chaseFlagsBefore),
                  static_cast<unsigned long>(c.chaseFlagsSeen), static_cast<unsigned long>(c.chaseFlagsAfter),
                  static_cast<unsigned long>(c.settingsFlagsBefore), static_cast<unsigned long>(c.settingsFlagsSeen),
                  static_cast<unsigned long>(c.settingsFlagsAfter), static_cast<unsigned long>(c.curveCalls),
                  c.slotTicks, c.stockTicks);
}

// The aiming columns: which call path ran and the aimer's values around the hook.
const char* AimColumns() {
    return ",aim_path,aim_input_before,aim_input_after,aim_pitch_before,aim_pitch_after,aim_fov,aim_zoomed,"
           "aim_remote_fov";
}

void AppendAimColumns(std::string& line, const AimRunValues& a) {
    AppendLine(line, ",%d,%.9g,%.9g,%.9g,%.9g,%.9g,%d,%.9g", a.path, a.inputBefore, a.inputAfter, a.pitchBefore,
               a.pitchAfter, a.fov, a.zoomed, a.remoteFov);
}

}  // namespace

bool WriteResults(const std::wstring& path, const std::vector<FrameRecord>& records, const CameraValues& final,
                  const EngineCounts& counts) {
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
    if (counts.curveTiming) AppendLine(text, "summary,counter_ticks_per_1000_calls,%lld", CounterTicksPer1000Calls());
    text += "\r\n";
    AppendLine(text, "frame,counts_x,counts_y,aim,yaw,curve_position,view_pitch,aim_yaw_input,aim_pitch,aim_yaw%s%s%s,dt",
               FixColumnsHeader(), CurveColumns(), AimColumns());
    for (const FrameRecord& r : records) {
        std::string line;
        AppendLine(line, "%lld,%d,%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g", r.frame, r.counts.x, r.counts.y,
                   r.aim ? 1 : 0, r.camera.yaw, r.camera.curvePosition, r.camera.viewPitch, r.camera.aimYawInput,
                   r.camera.aimPitch, r.camera.aimYaw);
        line.resize(line.size() - 2);  // the appended column groups continue the line
        AppendFixColumns(line, r);
        line.resize(line.size() - 2);
        char curve[400];
        CurveCells(r.curve, curve, sizeof(curve));
        line += curve;
        AppendAimColumns(line, r.aimRun);
        line.resize(line.size() - 2);
        AppendLine(line, ",%.9g", r.dt);   // the frame time the engine was given (varies with --dt-jitter)
        text += line;
    }

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot create the results file %s (%lu)", Utf8(path).c_str(), GetLastError());
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size();
    CloseHandle(file);
    if (!ok) Fail("cannot write the results file %s", Utf8(path).c_str());
    else Step("results: %u frames written to %s", static_cast<unsigned>(records.size()), Utf8(path).c_str());
    return ok;
}
