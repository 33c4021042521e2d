/*
 * Records the tones a module plays. RecordTones points the module's kernel32 import of Beep at
 * BeepRecorder and keeps the real function it replaced. BeepRecorder appends each tone under
 * TonesLock and then plays it through that real function. RecordedTones formats the list under the
 * same lock.
 */
#include "ToneRecorder.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "ImportPatch.h"

namespace {

using BeepFunction = BOOL(WINAPI*)(DWORD, DWORD);

struct Tone {
    DWORD frequency;
    DWORD milliseconds;
};

std::mutex TonesLock;              // plug-in threads play tones while the main thread may read them
std::vector<Tone> Tones;           // every tone, in the order they were asked for
std::atomic<BeepFunction> RealBeep{nullptr};

BOOL WINAPI BeepRecorder(DWORD frequency, DWORD milliseconds) {
    {
        // The lock covers only the append, not the blocking Beep, so one thread's tone does not
        // stall the others.
        std::lock_guard<std::mutex> hold(TonesLock);
        Tones.push_back(Tone{frequency, milliseconds});
    }
    return RealBeep.load()(frequency, milliseconds);
}

}  // namespace

void RecordTones(HMODULE module) {
    void* real = RedirectImport(module, "kernel32.dll", "Beep", reinterpret_cast<void*>(&BeepRecorder));
    // The saved real function is replaced only when the redirect succeeded.
    if (real != nullptr) RealBeep.store(reinterpret_cast<BeepFunction>(real));
}

std::string RecordedTones() {
    std::lock_guard<std::mutex> hold(TonesLock);
    std::string text;
    for (size_t i = 0; i < Tones.size(); ++i) {
        char tone[32];
        // The separator is skipped before the first tone. For example, two tones give "440/200
        // 880/100".
        std::snprintf(tone, sizeof tone, "%s%lu/%lu", i ? " " : "", static_cast<unsigned long>(Tones[i].frequency),
                      static_cast<unsigned long>(Tones[i].milliseconds));
        text += tone;
    }
    return text;
}
