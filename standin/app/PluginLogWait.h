// Waiting for a line of the plug-in's log: how the stand-in starts keys, frames, an unload or the end of
// a run once a plug-in that started slowly (a loaded machine) is ready for them, instead of at a guessed
// time. Every wait follows one rule: the log is read every PluginLogPollMs, and a line that has not come
// PluginLogWaitLimitMs after the wait began is reported as missing (with what happens instead) and the
// wait ends.
#pragma once
#include <atomic>
#include <string>

constexpr int PluginLogWaitLimitMs = 120000;  // how long a wait for a log line lasts at most
constexpr int PluginLogPollMs = 50;           // how often the log is read while waiting

enum class LogWaitState { Waiting, Seen, GaveUp };

// One wait, polled by its owner between its other work (no thread of its own, never blocks).
class PluginLogWait {
public:
    // Waits for text in the log at path, written at byte from or later; instead says what happens when
    // it never comes ("the event goes out now").
    PluginLogWait(std::wstring path, std::string text, std::string instead, size_t from = 0);
    // Reads the log when the poll interval has passed since the last read. GaveUp comes once, reported.
    LogWaitState Check();
    // Milliseconds since the wait began.
    int WaitedMs() const;
    const std::string& Text() const { return text_; }

private:
    std::wstring path_;
    std::string text_;
    std::string instead_;
    size_t from_;
    int sinceMs_;
    int checkedAtMs_ = -1;
    LogWaitState state_ = LogWaitState::Waiting;
};

// Blocks the calling thread until the line is in the log, the limit has passed (reported) or stop is
// set. Returns how the wait ended (Waiting: stopped).
LogWaitState WaitForPluginLogLine(const std::wstring& path, const std::string& text, const std::string& instead,
                                  const std::atomic<bool>* stop = nullptr);

// How many bytes the log at path holds now; 0 without a log.
size_t PluginLogSize(const std::wstring& path);
