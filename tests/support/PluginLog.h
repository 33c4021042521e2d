// Reading the plug-in's log file as a test sees it: whole lines, messages without the time prefix
// ("HH:MM:SS.mmm +%9.1f ms [t%5lu] message"), the milliseconds of a line, and searches over messages.
#pragma once
#include <string>
#include <vector>

// The message of one line; the banner, empty lines and lines without the prefix come back as they are.
std::string LogMessage(const std::string& line);
// Milliseconds since attach of a whole line, or -1 when it has no prefix.
double LogMilliseconds(const std::string& line);
// Every line of the file, without line ends (empty when it cannot be read).
std::vector<std::string> LogLines(const std::wstring& logPath);
// LogMessage of every line of the file.
std::vector<std::string> LogMessages(const std::wstring& logPath);
// The same for text already read.
std::vector<std::string> LogMessagesOf(const std::string& text);

int CountStartingWith(const std::vector<std::string>& lines, const std::string& head);
// Index of the first line that starts with head at or after from, or -1.
int FindLine(const std::vector<std::string>& lines, const std::string& head, int from = 0);
