// The commented defaults that ship in the player package (under a name the plug-in never reads), copied to
// the INI's name as a player who starts tuning does: that copy must behave exactly like no INI at all, or
// players would silently run with other settings than documented.
#include <doctest/doctest.h>

#include "PluginLog.h"
#include "StandinRun.h"

#include <string>
#include <vector>

namespace {

// The settings lines of one loader run: what the monitor started with and the two camera lines.
std::vector<std::string> SettingsLines(const char* tag, const char* iniSource) {
    TempFolder folder(Utf8ToWide(tag).c_str());
    const std::wstring asi = folder.File(L"OrvaneRawMouseFix.asi");
    REQUIRE(CopyFileOver(WindowsPath(ORVANE_ASI_PATH), asi));
    if (iniSource) REQUIRE(CopyFileOver(WindowsPath(iniSource), folder.File(L"orvane-raw-mouse-fix.ini")));
    const std::wstring log = folder.File(L"orvane-raw-mouse-fix.log");
    // The second camera line is the last one that depends on the INI file; the loader then exits.
    ProcessResult run = RunAsiLoader({asi, L"--wait-for", log, L"config: Global="});
    REQUIRE_EXIT(run, 0);
    std::vector<std::string> settings;
    for (const std::string& line : LogMessages(log)) {
        if (line.rfind("config:", 0) == 0 || line.rfind("monitor: started", 0) == 0) settings.push_back(line);
    }
    return settings;
}

}  // namespace

TEST_CASE("the shipped defaults, copied to the INI's name, give exactly the settings of no INI file, without a complaint") {
    const std::vector<std::string> shipped = SettingsLines("shipped-ini", ORVANE_SHIPPED_INI);
    const std::vector<std::string> none = SettingsLines("no-ini", nullptr);
    REQUIRE(none.size() == 3);
    std::string both = "shipped defaults as the INI:";
    for (const std::string& line : shipped) both += "\n  " + line;
    both += "\nno INI:";
    for (const std::string& line : none) both += "\n  " + line;
    CHECK_MESSAGE(shipped == none, both);
    for (const std::string& line : shipped) {
        INFO(line);
        CHECK(line.find("is not a number") == std::string::npos);
        CHECK(line.find("is not a key") == std::string::npos);
    }
}
