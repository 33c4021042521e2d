/*
 * Watches a plug-in's log for a piece of text by polling, never blocking on its own. PluginLogWait
 * reads the whole log at most once per PluginLogPollMs and moves from Waiting to Seen, or to
 * GaveUp once PluginLogWaitLimitMs has passed; after that its state never changes.
 * WaitForPluginLogLine drives one such wait in a sleeping loop on the calling thread.
 */
#include "PluginLogWait.h"
#include "FileText.h"

#include <windows.h>

#include <utility>

#include "PluginFiles.h"
#include "StandinLog.h"

namespace {

// An unreadable log counts as not holding the text, and the from check keeps find from starting
// past the end: a 40-byte log never holds anything when from is 100.
bool LogHolds(const std::wstring& path, const std::string& text, size_t from) {
    std::string log;
    return ReadFileText(path, log) && from <= log.size() && log.find(text, from) != std::string::npos;
}

}  // namespace

PluginLogWait::PluginLogWait(std::wstring path, std::string text, std::string instead, size_t from)
    : path_(std::move(path)), text_(std::move(text)), instead_(std::move(instead)), from_(from), sinceMs_(ElapsedMs()) {}

int PluginLogWait::WaitedMs() const { return ElapsedMs() - sinceMs_; }

LogWaitState PluginLogWait::Check() {
    if (state_ != LogWaitState::Waiting) return state_;
    const int now = ElapsedMs();
    // checkedAtMs_ starts at -1, so the first Check always reads the log and later ones read it
    // only after the interval.
    if (checkedAtMs_ >= 0 && now - checkedAtMs_ < PluginLogPollMs) return state_;
    checkedAtMs_ = now;
    if (LogHolds(path_, text_, from_)) {
        state_ = LogWaitState::Seen;
    } else if (now - sinceMs_ >= PluginLogWaitLimitMs) {
        Fail("waited %d ms for \"%s\" in the plug-in's log; %s", now - sinceMs_, text_.c_str(), instead_.c_str());
        state_ = LogWaitState::GaveUp;
    }
    return state_;
}

LogWaitState WaitForPluginLogLine(const std::wstring& path, const std::string& text, const std::string& instead,
                                  const std::atomic<bool>* stop) {
    PluginLogWait wait(path, text, instead);
    for (;;) {
        // Stop is checked before every poll, so a stopped wait returns Waiting without one more
        // read.
        if (stop != nullptr && stop->load()) return LogWaitState::Waiting;
        const LogWaitState state = wait.Check();
        if (state != LogWaitState::Waiting) return state;
        Sleep(PluginLogPollMs);
    }
}

size_t PluginLogSize(const std::wstring& path) {
    std::string log;
    return ReadFileText(path, log) ? log.size() : 0;
}
