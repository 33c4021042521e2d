/*
 * Reads the --mouse-deltas file into options.deltas and tells whether a frame lies in a no-camera
 * range.
 */
#include "CameraOptions.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

// Strips spaces, tabs and CRs at both ends; false when nothing else is left or the text starts
// with '#', so the caller skips that line.
bool Trimmed(std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    return !text.empty() && text[0] != '#';
}

}  // namespace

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
    // Reading stops at the first bad line; deltas appended before it stay.
    while (good && std::fgets(line, sizeof line, file)) {
        ++number;
        std::string text = line;
        if (!Trimmed(text)) continue;
        int frame = -1;
        char axis = 0;
        double delta = 0.0;
        char tail = 0;
        // Exactly three conversions are required, the trailing %c catching extra text: "12, y,
        // -3.5" gives frame 12, axis y, delta -3.5, while "12,x,1 z" is rejected.
        good = std::sscanf(text.c_str(), "%d , %c , %lf %c", &frame, &axis, &delta, &tail) == 3 && frame >= 0 &&
               (axis == 'x' || axis == 'y');
        if (good) options.deltas.push_back(RawDelta{frame, axis == 'y', static_cast<float>(delta)});
        else error = "line " + std::to_string(number) + ": expected FRAME,x|y,DELTA: " + text;
    }
    std::fclose(file);
    return good;
}

// The two lists pair up by index into inclusive ranges, so noCameraLast needs at least as many
// entries as noCameraFirst.
bool NoCameraFrame(const CameraFixOptions& options, long long frame) {
    for (size_t i = 0; i < options.noCameraFirst.size(); ++i) {
        if (frame >= options.noCameraFirst[i] && frame <= options.noCameraLast[i]) return true;
    }
    return false;
}
