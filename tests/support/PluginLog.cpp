/*
 * Reads the plug-in's log as tests compare it. LogMessage cuts off the time prefix,
 * LogMilliseconds reads the number in that prefix, and CountStartingWith and FindLine search lines
 * by how they start.
 */
#include "PluginLog.h"

#include <cstdlib>

#include "TestSupport.h"
#include "TextLines.h"

std::string LogMessage(const std::string& line) {
    // Both " ms [t" and the "] " after it must be found. "12:00:00.000 +    3.5 ms [t   42]
    // attached" gives "attached", and a banner comes back whole.
    const size_t cut = line.find(" ms [t");
    const size_t close = cut == std::string::npos ? cut : line.find("] ", cut);
    return close == std::string::npos ? line : line.substr(close + 2);
}

double LogMilliseconds(const std::string& line) {
    const size_t plus = line.find(" +");
    if (plus == std::string::npos || line.find(" ms [t", plus) == std::string::npos) return -1.0;
    // atof skips the spaces that "%9.1f" pads with, so " +    3.5 ms" gives 3.5.
    return std::atof(line.c_str() + plus + 2);
}

std::vector<std::string> LogLines(const std::wstring& logPath) {
    std::string text;
    ReadWholeFile(logPath, text);
    return SplitLines(text);
}

std::vector<std::string> LogMessagesOf(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : SplitLines(text)) out.push_back(LogMessage(line));
    return out;
}

std::vector<std::string> LogMessages(const std::wstring& logPath) {
    std::string text;
    ReadWholeFile(logPath, text);
    return LogMessagesOf(text);
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& head) {
    int n = 0;
    // rfind(head, 0) matches only at position 0, so this is a starts-with test. An empty head
    // counts every line.
    for (const auto& line : lines) n += line.rfind(head, 0) == 0 ? 1 : 0;
    return n;
}

int FindLine(const std::vector<std::string>& lines, const std::string& head, int from) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].rfind(head, 0) == 0) return i;
    }
    return -1;
}
