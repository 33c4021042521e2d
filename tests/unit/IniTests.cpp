/*
 * Runs the INI readers against small files written per case and checks both the values they return
 * and the log lines they emit. UseIni writes each case's text to a new file in the log capture's
 * folder and points IniPath at it, so it must run before LoadCameraSettings, ReadKey or
 * ReadMonitorOptions. Complaints keeps only lines containing " is not a ", and CheckOneComplaint
 * compares them against none or exactly one expected line. SameSettings compares the listed
 * CameraSettings fields, so a whole loaded struct can be checked against a default-constructed
 * one.
 */
#include "LogCapture.h"
#include "config/CameraSettings.h"
#include "config/IniReaders.h"
#include "monitor/MonitorOptions.h"

#include <doctest/doctest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each case gets its own INI file name: the platform may cache a file it has just read.
void UseIni(const LogCapture& log, const std::string& content, bool utf16 = false) {
    // The counter is static and only ever rises, so successive cases get case1.ini, case2.ini and
    // so on, and no two share a name.
    static int counter = 0;
    const std::wstring path = log.Folder().File((L"case" + std::to_wstring(++counter) + L".ini").c_str());
    // The readers take their file from IniPath, so the path is copied there before any content is
    // written or read.
    wcscpy(IniPath, path.c_str());
    if (!utf16) {
        WriteWholeFile(path, content);
        return;
    }
    // UTF-16 path: the UTF-8 text is widened, and the FF FE byte-order mark goes first. The raw
    // wchar_t bytes then follow, so two characters become 2 + 2 * sizeof(wchar_t) bytes.
    const std::wstring wide = Utf8ToWide(content);
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    WriteWholeFile(path, bytes);
}

// The substring " is not a " matches both the "is not a number" and "is not a key" messages, while
// the plain config summary lines are skipped.
std::vector<std::string> Complaints(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.Messages()) {
        if (line.find(" is not a ") != std::string::npos) out.push_back(line);
    }
    return out;
}

// expected "" means no complaint line at all; otherwise exactly that one line.
void CheckOneComplaint(const LogCapture& log, const std::string& expected) {
    const auto complaints = Complaints(log);
    if (expected.empty()) {
        CHECK(complaints.empty());
        return;
    }
    // REQUIRE ends the case on a wrong count, so complaints[0] is never read from an empty vector.
    REQUIRE(complaints.size() == 1);
    CHECK(complaints[0] == expected);
}

bool SameSettings(const CameraSettings& a, const CameraSettings& b) {
    return a.DirectCamera == b.DirectCamera && a.RawPitch == b.RawPitch && a.WallStop == b.WallStop &&
           a.FollowBehind == b.FollowBehind && a.TiltWhileMoving == b.TiltWhileMoving && a.AvoidWalls == b.AvoidWalls &&
           a.CombatFraming == b.CombatFraming && a.ScriptedViews == b.ScriptedViews && a.Global == b.Global &&
           a.X == b.X && a.Y == b.Y && a.RawAim == b.RawAim && a.AimX == b.AimX && a.AimY == b.AimY &&
           a.ZoomMatch == b.ZoomMatch && a.AimZoomed == b.AimZoomed && a.UseGameSlider == b.UseGameSlider;
}

}  // namespace

// Global and AimX are read together: 0.01 and 100 are accepted, while 0 and 100.5 fall back to 1
// with a complaint. "0.5abc" gives 0.5 silently, so text after a number is ignored, but "abc" and
// "nan" fall back to 0.7. A lower-case section and key with spaces around them still give 2.5, and
// an empty value keeps the default without a complaint.
TEST_CASE("sensitivity numbers: range, trailing text and the complaint line") {
    struct Case {
        const char* ini;
        double global;
        double aimX;
        const char* complaint;  // "" for none
    } cases[] = {
        {"[Sensitivity]\r\nGlobal=0\r\n", 1.0, 0.7, "config: [Sensitivity] Global=0 is not a number in 0.01..100; using 1"},
        {"[Sensitivity]\r\nGlobal=100\r\n", 100.0, 0.7, ""},
        {"[Sensitivity]\r\nGlobal=0.01\r\n", 0.01, 0.7, ""},
        {"[Sensitivity]\r\nGlobal=100.5\r\n", 1.0, 0.7,
         "config: [Sensitivity] Global=100.5 is not a number in 0.01..100; using 1"},
        {"[Sensitivity]\r\nAimX=0.5abc\r\n", 1.0, 0.5, ""},
        {"[Sensitivity]\r\nAimX=abc\r\n", 1.0, 0.7, "config: [Sensitivity] AimX=abc is not a number in 0.01..100; using 0.7"},
        {"[Sensitivity]\r\nAimX=nan\r\n", 1.0, 0.7, "config: [Sensitivity] AimX=nan is not a number in 0.01..100; using 0.7"},
        {"[sensitivity]\r\n  global  =  2.5  \r\n", 2.5, 0.7, ""},
        {"[Sensitivity]\r\nGlobal=\r\n", 1.0, 0.7, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.ini);
        // A new LogCapture per row keeps earlier rows' complaints out of this row's check.
        LogCapture log;
        UseIni(log, c.ini);
        CameraSettings s;
        LoadCameraSettings(s);
        CHECK(s.Global == doctest::Approx(c.global));
        CHECK(s.AimX == doctest::Approx(c.aimX));
        CheckOneComplaint(log, c.complaint);
    }
}

// "none" in any case, 0 and an empty value all give 0. F-keys count up from 0x70, so F12 = 0x70 +
// 11 = 0x7B and F24 = 0x87; decimal 112 equals 0x70. F0, F25, 300 and a bare F fall back to 0x77
// with one complaint. The F6 row sets only ReloadIni, so ToggleFix is absent and the default comes
// back silently.
TEST_CASE("hotkey values: none, F-keys, numbers and the complaint line") {
    struct Case {
        const char* ini;
        int expected;
        const char* complaint;
    } cases[] = {
        {"[Hotkeys]\r\nToggleFix=none\r\n", 0, ""},
        {"[Hotkeys]\r\nToggleFix=NONE\r\n", 0, ""},
        {"[Hotkeys]\r\nToggleFix=0\r\n", 0, ""},
        {"[Hotkeys]\r\nToggleFix=\r\n", 0, ""},
        {"[Hotkeys]\r\nReloadIni=F6\r\n", 0x77, ""},  // ToggleFix missing: the default
        {"[Hotkeys]\r\nToggleFix=f12\r\n", 0x7B, ""},
        {"[Hotkeys]\r\nToggleFix=F24\r\n", 0x87, ""},
        {"[Hotkeys]\r\nToggleFix=F25\r\n", 0x77, "config: [Hotkeys] ToggleFix=F25 is not a key; using 0x77"},
        {"[Hotkeys]\r\nToggleFix=F0\r\n", 0x77, "config: [Hotkeys] ToggleFix=F0 is not a key; using 0x77"},
        {"[Hotkeys]\r\nToggleFix=0x70\r\n", 0x70, ""},
        {"[Hotkeys]\r\nToggleFix=112\r\n", 0x70, ""},
        {"[Hotkeys]\r\nToggleFix=300\r\n", 0x77, "config: [Hotkeys] ToggleFix=300 is not a key; using 0x77"},
        {"[Hotkeys]\r\nToggleFix=F\r\n", 0x77, "config: [Hotkeys] ToggleFix=F is not a key; using 0x77"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.ini);
        LogCapture log;
        UseIni(log, c.ini);
        CHECK(ReadKey(L"Hotkeys", L"ToggleFix", 0x77) == c.expected);
        CheckOneComplaint(log, c.complaint);
    }
}

// The hotkey path and the developer path must both keep a mouse-button code and log one "hotkey:"
// line each, ToggleFix before MarkerKey. Codes 3 and 7 and the F8 key log none.
TEST_CASE("a key setting that names a mouse button keeps it and says so in the log") {
    struct Case {
        const char* value;
        int code;
        bool mouseButton;  // 1 left, 2 right, 4 middle, 5 and 6 the side buttons; 3 is Cancel, no button
    } cases[] = {{"1", 0x01, true}, {"2", 0x02, true}, {"3", 0x03, false}, {"0x04", 0x04, true},
                 {"5", 0x05, true}, {"6", 0x06, true}, {"7", 0x07, false}, {"F8", 0x77, false}};
    for (const Case& c : cases) {
        CAPTURE(c.value);
        LogCapture log;
        // The same value in a camera key and in a developer key, which are read on their own paths.
        UseIni(log, std::string("[Hotkeys]\r\nToggleFix=") + c.value + "\r\n[Dev]\r\nMarkerKey=" + c.value + "\r\n");
        const MonitorOptions options = ReadMonitorOptions();
        CHECK(options.Keys.ToggleFix.Code == c.code);
        CHECK(options.Keys.MarkerKey.Code == c.code);
        std::vector<std::string> noted;
        for (const std::string& line : log.Messages())
            if (line.rfind("hotkey:", 0) == 0) noted.push_back(line);
        char toggle[64], marker[64];
        // %02X writes code 4 as "04", the two-digit upper-case form the expected lines use.
        snprintf(toggle, sizeof toggle, "hotkey: ToggleFix is 0x%02X, a mouse button", c.code);
        snprintf(marker, sizeof marker, "hotkey: MarkerKey is 0x%02X, a mouse button", c.code);
        const std::vector<std::string> expected =
            c.mouseButton ? std::vector<std::string>{toggle, marker} : std::vector<std::string>{};
        CHECK(noted == expected);
    }
}

// "yes" is not a number, so DirectCamera is off; 2 and -1 are on and 0 is off. None of these
// values produce a complaint.
TEST_CASE("switches: any number but 0 is on, text that is not a number is off") {
    LogCapture log;
    UseIni(log, "[Fix]\r\nDirectCamera=yes\r\nWallStop=2\r\nRawAim=0\r\n[AutoCamera]\r\nAvoidWalls=-1\r\n");
    CameraSettings s;
    LoadCameraSettings(s);
    CHECK_FALSE(s.DirectCamera);
    CHECK(s.WallStop);
    CHECK_FALSE(s.RawAim);
    CHECK(s.AvoidWalls);
    CHECK(s.RawPitch);  // missing: default
    // The same read through ReadSwitch: the text value overrides a true default with false, while
    // a missing key returns the default.
    CHECK(ReadSwitch(L"Fix", L"DirectCamera", true) == false);
    CHECK(ReadSwitch(L"Fix", L"Missing", true) == true);
    CHECK(Complaints(log).empty());
}

TEST_CASE("a file with only Global=2 gives the defaults but Global, and both config lines") {
    LogCapture log;
    UseIni(log, "[Sensitivity]\r\nGlobal=2\r\n");
    CameraSettings s;
    LoadCameraSettings(s);
    CameraSettings expected;
    expected.Global = 2.0;
    CHECK(SameSettings(s, expected));
    const auto lines = log.Messages();
    // Exactly two lines, switches then sensitivity values printed with three decimals; a valid
    // file adds no complaint.
    REQUIRE(lines.size() == 2);
    CHECK(lines[0] == "config: DirectCamera=1 RawPitch=1 RawAim=1 WallStop=0; AutoCamera FollowBehind=1 "
                      "TiltWhileMoving=1 AvoidWalls=1 CombatFraming=1 ScriptedViews=1");
    CHECK(lines[1] == "config: Global=2.000 X=1.000 Y=1.000 AimX=0.700 AimY=0.700 ZoomMatch=1 AimZoomed=1.000 "
                      "UseGameSlider=1");
}

TEST_CASE("a missing INI file gives every default without a line") {
    LogCapture log;
    wcscpy(IniPath, log.Folder().File(L"absent.ini").c_str());
    CameraSettings s;
    // Global is set to 5 first, so the equality below shows that a missing file resets fields to
    // their defaults rather than leaving them.
    s.Global = 5.0;
    LoadCameraSettings(s);
    CHECK(SameSettings(s, CameraSettings{}));
    CHECK(ReadKey(L"Hotkeys", L"ToggleFix", 0x77) == 0x77);
    CHECK(Complaints(log).empty());
}

TEST_CASE("a complaint about a value with non-ASCII characters still reaches the log, as UTF-8") {
    LogCapture log;
    // The file is written as UTF-16, and the complaints must come back as the same UTF-8 bytes,
    // Sensitivity before Hotkeys.
    UseIni(log, "[Sensitivity]\r\nGlobal=\xC2\xBD\r\n[Hotkeys]\r\nToggleFix=\xC3\x84\r\n", true);
    CameraSettings s;
    LoadCameraSettings(s);
    CHECK(ReadKey(L"Hotkeys", L"ToggleFix", 0x77) == 0x77);
    const auto complaints = Complaints(log);
    REQUIRE(complaints.size() == 2);
    CHECK(complaints[0] == "config: [Sensitivity] Global=\xC2\xBD is not a number in 0.01..100; using 1");
    CHECK(complaints[1] == "config: [Hotkeys] ToggleFix=\xC3\x84 is not a key; using 0x77");
}
