#include "Results.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "HostImage.h"
#include "StandinLog.h"
#include "ToneRecorder.h"

namespace {

// Never cuts: a frame line holds every column, and a cut line would lose whole columns.
void AppendFormatted(std::string& out, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(length) + 1, format, again);
        out.resize(at + static_cast<size_t>(length));
    }
    va_end(again);
}

void AppendText(std::string& out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void AppendText(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(out, format, args);
    va_end(args);
}

void AppendLine(std::string& out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void AppendLine(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(out, format, args);
    va_end(args);
    out += "\r\n";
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

// Cell formats. %.9g keeps a float's value exactly and prints whole rotation units without a fraction;
// flags are decimal so that every cell reads as a number.
void Whole(std::string& cell, long long value) { AppendText(cell, "%lld", value); }
void Real(std::string& cell, double value) { AppendText(cell, "%.9g", value); }
void Exact(std::string& cell, double value) { AppendText(cell, "%.17g", value); }  // double-precision pitches
void Milliseconds(std::string& cell, double value) { AppendText(cell, "%.3f", value); }

struct ResultColumn {
    const char* name;                                       // header cell; tools read columns by this name
    void (*write)(std::string& cell, const FrameRecord& r);  // the frame's cell
};

// Every per-frame column, in file order. New columns go at the end: tools read by name, old files stay
// comparable. The groups: the frame and camera values, what happened inside the camera update (camera
// fix), the curve step (CurveStepValues; camera -1 when no chase camera ran), the aimer around the hook.
const ResultColumn Columns[] = {
    {"frame", [](auto& c, auto& r) { Whole(c, r.frame); }},
    {"counts_x", [](auto& c, auto& r) { Whole(c, r.counts.x); }},
    {"counts_y", [](auto& c, auto& r) { Whole(c, r.counts.y); }},
    {"aim", [](auto& c, auto& r) { Whole(c, r.aim ? 1 : 0); }},
    {"yaw", [](auto& c, auto& r) { Real(c, r.camera.yaw); }},
    {"curve_position", [](auto& c, auto& r) { Real(c, r.camera.curvePosition); }},
    {"view_pitch", [](auto& c, auto& r) { Real(c, r.camera.viewPitch); }},
    {"aim_yaw_input", [](auto& c, auto& r) { Real(c, r.camera.aimYawInput); }},
    {"aim_pitch", [](auto& c, auto& r) { Real(c, r.camera.aimPitch); }},
    {"aim_yaw", [](auto& c, auto& r) { Real(c, r.camera.aimYaw); }},

    {"camera_updated", [](auto& c, auto& r) { Whole(c, r.probe.cameraUpdated ? 1 : 0); }},
    {"chase_flags", [](auto& c, auto& r) { Whole(c, r.probe.chaseFlags); }},
    {"since_input", [](auto& c, auto& r) { Real(c, r.probe.sinceInput); }},
    {"since_x", [](auto& c, auto& r) { Real(c, r.probe.sinceX); }},
    {"since_y", [](auto& c, auto& r) { Real(c, r.probe.sinceY); }},
    {"settings_flags", [](auto& c, auto& r) { Whole(c, r.probe.settingsFlags); }},
    {"aturn_events", [](auto& c, auto& r) { Real(c, r.probe.aTurnEvents); }},
    {"alookup_events", [](auto& c, auto& r) { Real(c, r.probe.aLookUpEvents); }},
    {"tweak_yaw_stock", [](auto& c, auto& r) { Real(c, r.probe.tweakYawStock); }},
    {"tweak_yaw_out", [](auto& c, auto& r) { Real(c, r.probe.tweakYawOut); }},
    {"dutching", [](auto& c, auto& r) { Real(c, r.probe.dutching); }},
    {"combat", [](auto& c, auto& r) { Real(c, r.probe.combat); }},
    {"initial_rotation", [](auto& c, auto& r) { Real(c, r.probe.initialRotation); }},
    {"kismet_in", [](auto& c, auto& r) { Whole(c, r.probe.kismetYawIn); }},
    {"kismet_out", [](auto& c, auto& r) { Whole(c, r.probe.kismetYawOut); }},
    {"obstruction_yaw_rate", [](auto& c, auto& r) { Whole(c, r.probe.obstructionYawRate); }},
    {"obstruction_pitch_rate", [](auto& c, auto& r) { Whole(c, r.probe.obstructionPitchRate); }},
    {"time_ms", [](auto& c, auto& r) { Milliseconds(c, r.timeMs); }},
    {"stock_rows", [](auto& c, auto& r) { Whole(c, r.probe.stockRows); }},

    {"camera", [](auto& c, auto& r) { Whole(c, r.curve.camera); }},
    {"position_in", [](auto& c, auto& r) { Real(c, r.curve.positionIn); }},
    {"stock_position", [](auto& c, auto& r) { Real(c, r.curve.stockPosition); }},
    {"position", [](auto& c, auto& r) { Real(c, r.curve.position); }},
    {"stock_view_pitch", [](auto& c, auto& r) { Exact(c, r.curve.stockViewPitch); }},
    {"cam_view_pitch", [](auto& c, auto& r) { Exact(c, r.curve.viewPitch); }},
    {"chase_flags_before", [](auto& c, auto& r) { Whole(c, r.curve.chaseFlagsBefore); }},
    {"chase_flags_seen", [](auto& c, auto& r) { Whole(c, r.curve.chaseFlagsSeen); }},
    {"chase_flags_after", [](auto& c, auto& r) { Whole(c, r.curve.chaseFlagsAfter); }},
    {"settings_flags_before", [](auto& c, auto& r) { Whole(c, r.curve.settingsFlagsBefore); }},
    {"settings_flags_seen", [](auto& c, auto& r) { Whole(c, r.curve.settingsFlagsSeen); }},
    {"settings_flags_after", [](auto& c, auto& r) { Whole(c, r.curve.settingsFlagsAfter); }},
    {"curve_calls", [](auto& c, auto& r) { Whole(c, r.curve.curveCalls); }},
    {"slot_ticks", [](auto& c, auto& r) { Whole(c, r.curve.slotTicks); }},
    {"stock_ticks", [](auto& c, auto& r) { Whole(c, r.curve.stockTicks); }},

    {"aim_path", [](auto& c, auto& r) { Whole(c, r.aimRun.path); }},
    {"aim_input_before", [](auto& c, auto& r) { Real(c, r.aimRun.inputBefore); }},
    {"aim_input_after", [](auto& c, auto& r) { Real(c, r.aimRun.inputAfter); }},
    {"aim_pitch_before", [](auto& c, auto& r) { Real(c, r.aimRun.pitchBefore); }},
    {"aim_pitch_after", [](auto& c, auto& r) { Real(c, r.aimRun.pitchAfter); }},
    {"aim_fov", [](auto& c, auto& r) { Real(c, r.aimRun.fov); }},
    {"aim_zoomed", [](auto& c, auto& r) { Whole(c, r.aimRun.zoomed); }},
    {"aim_remote_fov", [](auto& c, auto& r) { Real(c, r.aimRun.remoteFov); }},
    // The frame time the engine was given (varies with --dt-jitter).
    {"dt", [](auto& c, auto& r) { Real(c, r.dt); }},
};

void AppendHeader(std::string& text) {
    for (const ResultColumn& column : Columns) {
        if (&column != Columns) text += ',';
        text += column.name;
    }
    text += "\r\n";
}

void AppendFrame(std::string& text, const FrameRecord& record) {
    for (const ResultColumn& column : Columns) {
        if (&column != Columns) text += ',';
        column.write(text, record);
    }
    text += "\r\n";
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
    AppendHeader(text);
    for (const FrameRecord& record : records) AppendFrame(text, record);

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
