// Per-frame mouse counts for the game thread: from a script file or one constant pair.
#pragma once
#include <string>
#include <vector>

struct MouseCounts {
    int x = 0;  // horizontal counts of one frame, right positive
    int y = 0;  // vertical counts of one frame, as the mouse reports them
};

// Reads "X,Y" per line (blanks around the numbers allowed); '#' starts a comment, empty lines are
// skipped. On a malformed line returns false with its number and text in error.
bool LoadMouseScript(const std::wstring& path, std::vector<MouseCounts>& frames, std::string& error);
// Counts of frame i: script frames in order, zero after the script's end.
MouseCounts CountsForFrame(const std::vector<MouseCounts>& script, bool constant, MouseCounts constantCounts,
                           long long frame);
