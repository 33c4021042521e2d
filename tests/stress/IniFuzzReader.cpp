// Reads every INI file of a folder (and any folder named like one) through the plug-in's own readers,
// as the monitor does at its start and on ReloadIni, and checks that every value is one the plug-in can
// use. Prints "ini-fuzz: N files, M out of range" and exits 1 when any value was out of range; a crash or
// a hang shows as the process's own failure to the caller.
//   stress_ini_reader FOLDER
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "config/CameraSettings.h"
#include "config/IniReaders.h"
#include "monitor/MonitorOptions.h"
#include "shell/ProcessState.h"

namespace {

bool InRange(double value) { return std::isfinite(value) && value >= 0.01 && value <= 100.0; }
bool KeyCode(int code) { return code >= 0 && code <= 255; }

// What the monitor and the hooks rely on; the first failing field's name, or nullptr.
const char* OutOfRange(const MonitorOptions& o, const CameraSettings& s) {
    const HotkeyBinding* keys[] = {&o.Keys.ToggleFix,     &o.Keys.ReloadIni,    &o.Keys.GlobalDown,
                                   &o.Keys.GlobalUp,      &o.Keys.ObjectDumpKey, &o.Keys.MarkerKey};
    for (const HotkeyBinding* key : keys)
        if (!KeyCode(key->Code)) return "a hotkey";
    const double numbers[] = {s.Global, s.X, s.Y, s.AimX, s.AimY, s.AimZoomed};
    for (double number : numbers)
        if (!InRange(number)) return "a sensitivity";
    const bool* switches[] = {&s.DirectCamera, &s.RawPitch, &s.WallStop, &s.FollowBehind, &s.TiltWhileMoving,
                              &s.AvoidWalls,   &s.CombatFraming, &s.ScriptedViews, &s.RawAim, &s.ZoomMatch,
                              &s.UseGameSlider};
    for (const bool* flag : switches)
        if (*reinterpret_cast<const unsigned char*>(flag) > 1) return "a switch";
    return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stress_ini_reader FOLDER\n");
        return 2;
    }
    InitializeCriticalSection(&LogLock);  // the readers' complaints go to a log that is not open here
    const std::wstring folder = argv[1];
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*.ini").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no INI files in the folder\n");
        return 2;
    }
    unsigned files = 0, bad = 0;
    do {
        const std::wstring path = folder + L"\\" + found.cFileName;
        if (path.size() >= PathCapacity) continue;
        wcscpy(IniPath, path.c_str());
        ++files;
        ReadLogEnable();
        const MonitorOptions options = ReadMonitorOptions();
        CameraSettings settings;
        LoadCameraSettings(settings);
        if (const char* field = OutOfRange(options, settings)) {
            ++bad;
            std::printf("out of range (%s): %ls\n", field, found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::printf("ini-fuzz: %u files, %u out of range\n", files, bad);
    return bad == 0 ? 0 : 1;
}
