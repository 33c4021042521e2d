#include "CameraOptions.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

bool WholeNumber(const std::wstring& text, long long minimum, long long maximum, long long& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    value = hex ? static_cast<long long>(wcstoull(text.c_str() + 2, &end, 16)) : wcstoll(text.c_str(), &end, 10);
    return *end == L'\0' && value >= minimum && value <= maximum;
}

bool Pair(const std::wstring& text, wchar_t separator, std::wstring& a, std::wstring& b) {
    const size_t at = text.find(separator);
    if (at == std::wstring::npos) return false;
    a = text.substr(0, at);
    b = text.substr(at + 1);
    return true;
}

bool Trimmed(std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    return !text.empty() && text[0] != '#';
}

}  // namespace

bool ParseCameraFixOption(const std::wstring& name, const std::wstring& value, CameraFixOptions& options, bool& ok) {
    std::wstring a, b;
    long long first = 0, second = 0;
    ok = true;
    if (name == L"--mouse-deltas") {
        options.deltaFile = value;
    } else if (name == L"--input-script") {
        ok = value == L"0" || value == L"1";
        options.inputScript = value == L"1";
    } else if (name == L"--frame-times") {
        ok = value == L"0" || value == L"1";
        options.frameTimes = value == L"1";
    } else if (name == L"--no-camera-frames") {
        ok = Pair(value, L':', a, b) && WholeNumber(a, 0, 10000000, first) && WholeNumber(b, first, 10000000, second);
        options.noCameraFirst.push_back(static_cast<int>(first));
        options.noCameraLast.push_back(static_cast<int>(second));
    } else if (name == L"--pause") {
        ok = Pair(value, L':', a, b) && WholeNumber(a, 0, 10000000, first) && WholeNumber(b, 0, 600000, second);
        options.pauses.push_back(FramePause{static_cast<int>(first), static_cast<int>(second)});
    } else if (name == L"--preset-flags") {
        ok = Pair(value, L',', a, b) && WholeNumber(a, 0, 0xFFFFFFFFll, first) && WholeNumber(b, 0, 0xFFFFFFFFll, second);
        options.presetFlags = ok;
        options.presetChaseFlags = static_cast<unsigned long>(first);
        options.presetSettingsFlags = static_cast<unsigned long>(second);
    } else if (name == L"--prehook-late-slot" || name == L"--prehook-late-callsite") {
        ok = WholeNumber(value, 0, 0xFFFFFFFFll, first);
        (name == L"--prehook-late-slot" ? options.lateSlots : options.lateSites).push_back(static_cast<unsigned long>(first));
    } else {
        return false;
    }
    return true;
}

bool LoadRawDeltas(CameraFixOptions& options, std::string& error) {
    if (options.deltaFile.empty()) return true;
    FILE* file = _wfopen(options.deltaFile.c_str(), L"rb");
    if (file == nullptr) {
        error = "cannot open the --mouse-deltas file";
        return false;
    }
    char line[256];
    int number = 0;
    bool good = true;
    while (good && std::fgets(line, sizeof line, file)) {
        ++number;
        std::string text = line;
        if (!Trimmed(text)) continue;
        int frame = -1;
        char axis = 0;
        double delta = 0.0;
        char tail = 0;
        good = std::sscanf(text.c_str(), "%d , %c , %lf %c", &frame, &axis, &delta, &tail) == 3 && frame >= 0 &&
               (axis == 'x' || axis == 'y');
        if (good) options.deltas.push_back(RawDelta{frame, axis == 'y', static_cast<float>(delta)});
        else error = "line " + std::to_string(number) + ": expected FRAME,x|y,DELTA: " + text;
    }
    std::fclose(file);
    return good;
}

bool NoCameraFrame(const CameraFixOptions& options, long long frame) {
    for (size_t i = 0; i < options.noCameraFirst.size(); ++i) {
        if (frame >= options.noCameraFirst[i] && frame <= options.noCameraLast[i]) return true;
    }
    return false;
}

const char* CameraFixUsage() {
    return "\n"
           "Camera-fix scenarios:\n"
           "  --mouse-deltas FILE       raw axis events: \"FRAME,x|y,DELTA\" lines (MouseX on aTurn, MouseY on\n"
           "                            aLookUp), fed as given after the frame's counts (may list a frame often)\n"
           "  --input-script 0|1        after the axis events apply the game slider and the invert bits to\n"
           "                            aTurn / aLookUp, as the game's input script does (default 0)\n"
           "  --frame-times 0|1         fill the time_ms results column (default 0: two runs compare equal)\n"
           "  --no-camera-frames A:B    frames A..B run the input events but no chase-camera update (may repeat)\n"
           "  --pause FRAME:MS          the game thread sleeps MS before frame FRAME (may repeat)\n"
           "  --preset-flags C,S        OR C into the chase flags and S into m_settings +0xA4 before the first\n"
           "                            frame; the engine then never clears bits 0x8000 / 0xC0 itself\n"
           "  --prehook-late-slot OFF   like --prehook-slot, but applied when a plug-in first asks for the\n"
           "                            performance-counter frequency after its load (its installer's first\n"
           "                            step), i.e. after its build check has read the signatures\n"
           "  --prehook-late-callsite A the same for a call site (0x57A908 or 0x576AA8)\n"
           "Exit code 5: a call through a slot or call site broke the calling convention (see the results).\n";
}
