// Keys and focus: real key presses (SendInput) at stated times, and a second window that takes the
// foreground for a while. StartupTimeline.cpp fires the events; KeyInput.cpp sends the keys.
#pragma once
#include <string>
#include <vector>

struct KeyPress {
    unsigned virtualKey = 0;  // Windows virtual-key code
    int atMs = 0;             // key down, milliseconds after the process started
    int holdMs = 0;           // key up this long after the key down
};

struct FocusAway {
    int atMs = 0;             // the second window appears
    int durationMs = 0;       // and stays in the foreground this long
};

constexpr int KeyUpPollLimitMs = 10000;

struct KeyOptions {
    std::vector<KeyPress> keys;           // --key / --key-hold
    std::vector<FocusAway> focusAways;    // --focus-away
    // --keys-after-log TEXT: key and focus events wait until the plug-in's log holds TEXT (the plug-in
    // is ready for them), however slowly it started; later events keep their spacing.
    std::string keysAfterLog;
    // --keys-up-after-poll: a key goes up only once a poll of the plug-in has seen it down, and down again
    // only once a poll has seen its release (each at most KeyUpPollLimitMs late), as a player holds a key
    // until the game reacts; later events keep their spacing.
    bool keysUpAfterPoll = false;
    bool windowOnly = false;              // --window-only: just a window (the focus thief)
};
