// The object-dump key when the dump's file name does not fit beside the plug-in: a FAILED line that
// says so, and the number is spent, so the next press tries again under the next one.
#include <doctest/doctest.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "monitor/Hotkeys.h"
#include "verify/BuildVerification.h"

namespace {

constexpr WORD DumpKey = 0x86;  // F23: no other test or program here presses it

void SendKey(bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = DumpKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    REQUIRE(SendInput(1, &input, sizeof input) == 1);
}

// One press of the dump key, seen by one poll while down and one while up.
void PressDumpKey(HotkeySet& keys, CameraSettings& settings) {
    SendKey(true);
    PollHotkeys(keys, true, false, settings);
    SendKey(false);
    PollHotkeys(keys, true, false, settings);
}

int DumpNumber(const std::string& line) {
    int number = 0;
    return std::sscanf(line.c_str(), "dev: object dump %d ", &number) == 1 ? number : -1;
}

}  // namespace

TEST_CASE("dump key: a dump path that does not fit gives a FAILED line, and the next press takes the next number") {
    LogCapture log;
    const bool verified = BuildVerified.load();
    BuildVerified.store(true);
    HotkeySet keys;
    keys.ObjectDumpKey.Code = DumpKey;
    CameraSettings settings;

    // A folder of 240 characters: "\orvane-object-dump-N.txt" cannot follow it in 260.
    std::wstring longFolder = log.Folder().Path() + L"\\";
    longFolder.append(240 - longFolder.size(), L'd');
    const std::wstring shortFolder = DataFolder;
    wcscpy(DataFolder, longFolder.c_str());
    PressDumpKey(keys, settings);
    PressDumpKey(keys, settings);
    wcscpy(DataFolder, shortFolder.c_str());
    BuildVerified.store(verified);

    std::vector<std::string> dumps;
    for (const std::string& line : log.Messages())
        if (line.rfind("dev: object dump ", 0) == 0) dumps.push_back(line);
    REQUIRE(dumps.size() == 2);
    const int first = DumpNumber(dumps[0]);
    CHECK(first > 0);
    CHECK(dumps[0] == "dev: object dump " + std::to_string(first) + " FAILED in 0 ms: the dump path is too long");
    CHECK(dumps[1] == "dev: object dump " + std::to_string(first + 1) + " FAILED in 0 ms: the dump path is too long");
}
