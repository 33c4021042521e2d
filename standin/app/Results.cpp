#include "Results.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "StandinLog.h"

namespace {

// %.9g keeps a float's value exactly and prints whole rotation units without a fraction.
void AppendLine(std::string& out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void AppendLine(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (length > 0) out.append(line, static_cast<size_t>(length < static_cast<int>(sizeof(line)) ? length : sizeof(line) - 1));
    out += "\r\n";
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
    text += "\r\n";
    AppendLine(text, "frame,counts_x,counts_y,aim,yaw,curve_position,view_pitch,aim_yaw_input,aim_pitch,aim_yaw,"
                     "aim_path,aim_input_before,aim_input_after,aim_pitch_before,aim_pitch_after,aim_fov,aim_zoomed,"
                     "aim_remote_fov");
    for (const FrameRecord& r : records) {
        const AimRunValues& a = r.aimRun;
        AppendLine(text, "%lld,%d,%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%d,%.9g", r.frame,
                   r.counts.x, r.counts.y, r.aim ? 1 : 0, r.camera.yaw, r.camera.curvePosition, r.camera.viewPitch,
                   r.camera.aimYawInput, r.camera.aimPitch, r.camera.aimYaw, a.path, a.inputBefore, a.inputAfter,
                   a.pitchBefore, a.pitchAfter, a.fov, a.zoomed, a.remoteFov);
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
