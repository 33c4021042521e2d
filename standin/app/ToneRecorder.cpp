#include "ToneRecorder.h"

#include <atomic>
#include <cstdio>

#include "ImportPatch.h"

namespace {

using BeepFunction = BOOL(WINAPI*)(DWORD, DWORD);

constexpr unsigned ToneCapacity = 64;
DWORD Tones[ToneCapacity][2];           // written by the calling plug-in thread before Recorded moves on
std::atomic<unsigned> Reserved{0};      // slots handed out
std::atomic<unsigned> Recorded{0};      // slots written (a single caller keeps the two in step)
std::atomic<BeepFunction> RealBeep{nullptr};

BOOL WINAPI BeepRecorder(DWORD frequency, DWORD milliseconds) {
    const unsigned index = Reserved.fetch_add(1);
    if (index < ToneCapacity) {
        Tones[index][0] = frequency;
        Tones[index][1] = milliseconds;
    }
    Recorded.fetch_add(1);
    return RealBeep.load()(frequency, milliseconds);
}

}  // namespace

void RecordTones(HMODULE module) {
    void* real = RedirectImport(module, "kernel32.dll", "Beep", reinterpret_cast<void*>(&BeepRecorder));
    if (real != nullptr) RealBeep.store(reinterpret_cast<BeepFunction>(real));
}

std::string RecordedTones() {
    const unsigned count = Recorded.load() < ToneCapacity ? Recorded.load() : ToneCapacity;
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        char tone[32];
        std::snprintf(tone, sizeof tone, "%s%lu/%lu", i ? " " : "", static_cast<unsigned long>(Tones[i][0]),
                      static_cast<unsigned long>(Tones[i][1]));
        text += tone;
    }
    return text;
}
