/*
 * Turns a text file of per-frame mouse counts into a list the game thread indexes by frame number,
 * and picks each frame's counts from that list or from one constant pair. LoadMouseScript cuts the
 * file into lines, drops '#' comments and blank lines, and hands the text on each side of the
 * first comma to ParseCount. CountsForFrame is then called once per frame with the loaded list.
 */
#include "MouseScript.h"
#include "FileText.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "PluginFiles.h"

namespace {

// Trims blanks, and the trailing '\r' a CRLF file leaves. strtol must consume the rest, so "12x"
// fails, and so does a Y side of "2,3". Values beyond ±1,000,000 are refused before the cast to
// int.
bool ParseCount(const std::string& text, int& value) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t\r");
    if (begin == std::string::npos) return false;
    std::string number = text.substr(begin, end - begin + 1);
    char* stop = nullptr;
    errno = 0;
    long parsed = std::strtol(number.c_str(), &stop, 10);
    if (errno != 0 || *stop != '\0' || parsed < -1000000 || parsed > 1000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

bool LoadMouseScript(const std::wstring& path, std::vector<MouseCounts>& frames, std::string& error) {
    std::string text;
    if (!ReadFileText(path, text)) {
        error = "cannot read the mouse script";
        return false;
    }
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before the blank and comment checks, so the number in an error message is the
        // file's own line number.
        ++lineNumber;
        size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        size_t comma = line.find(',');
        MouseCounts counts;
        if (comma == std::string::npos || !ParseCount(line.substr(0, comma), counts.x) ||
            !ParseCount(line.substr(comma + 1), counts.y)) {
            char message[160];
            std::snprintf(message, sizeof(message), "mouse script line %d is not \"X,Y\": %.80s", lineNumber,
                          line.c_str());
            error = message;
            return false;
        }
        frames.push_back(counts);
    }
    return true;
}

MouseCounts CountsForFrame(const std::vector<MouseCounts>& script, bool constant, MouseCounts constantCounts,
                           long long frame) {
    if (constant) return constantCounts;
    // Frames past the end, and negative ones, get zero counts: with a three-line script, frame 3
    // moves nothing.
    if (frame >= 0 && frame < static_cast<long long>(script.size())) return script[static_cast<size_t>(frame)];
    return MouseCounts{};
}
