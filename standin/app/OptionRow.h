// One command-line option of the stand-in and the --help headings rows are listed under. The game's
// own rows (OptionTable.cpp) and each scenario's (scenarios/Scenario.h) are such rows.
#pragma once
#include <string>

struct StandinOptions;

struct OptionRow {
    const char* section;  // --help heading the row is listed under (HelpSections below)
    const char* name;     // "--frames"
    const char* value;    // the value's grammar as --help shows it ("N", "A:B"); nullptr for a flag
    const char* help;     // what it does; '\n' starts a continuation line
    // Parses value (empty for a flag) into options; false for a bad value, which ends the run with exit 2.
    bool (*apply)(StandinOptions& options, const std::wstring& value);
};

// The --help headings, in the order --help lists them. A row names the heading it is listed under;
// within one heading, rows keep their table order.
inline constexpr const char* StartUpSection = "Start-up";
inline constexpr const char* GameThreadSection = "Game thread";
inline constexpr const char* AimingSection = "Aiming scenarios";
inline constexpr const char* KeysSection = "Keys and focus";
inline constexpr const char* BreakageSection = "Breakage";
inline constexpr const char* SettingsSection = "Game settings and behaviour";
inline constexpr const char* CameraFixSection = "Camera-fix scenarios";
inline constexpr const char* CurveStepSection = "Curve step (chase-camera pitch)";
inline constexpr const char* LifetimeSection = "Plug-in lifetime";
inline constexpr const char* StrictnessSection = "Strictness (what the game does and a plug-in must live with)";
inline constexpr const char* RunSection = "Run and results";
inline constexpr const char* HelpSections[] = {
    StartUpSection,     GameThreadSection, AimingSection,    KeysSection,       BreakageSection, SettingsSection,
    CameraFixSection,   CurveStepSection,  LifetimeSection,  StrictnessSection, RunSection,
};
