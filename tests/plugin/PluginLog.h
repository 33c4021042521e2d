// Reading the plug-in's log file as a test sees it: whole lines, or messages without the time prefix.
#pragma once
#include "TestSupport.h"

#include <string>
#include <vector>

inline std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Messages of every prefixed line; the banner and empty lines are kept as they are.
inline std::vector<std::string> LogMessages(const std::wstring& logPath) {
    std::string text;
    ReadWholeFile(logPath, text);
    std::vector<std::string> out;
    for (const std::string& line : SplitCrLf(text)) {
        const size_t cut = line.find(" ms [t");
        const size_t close = cut == std::string::npos ? cut : line.find("] ", cut);
        out.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return out;
}

inline int CountStartingWith(const std::vector<std::string>& lines, const std::string& head) {
    int n = 0;
    for (const auto& line : lines) n += line.rfind(head, 0) == 0 ? 1 : 0;
    return n;
}

// Index of the first line that starts with head at or after from, or -1.
inline int FindLine(const std::vector<std::string>& lines, const std::string& head, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].rfind(head, 0) == 0) return i;
    }
    return -1;
}
