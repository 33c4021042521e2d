#include "StrictOptions.h"

#include <cstdint>

#include "Options.h"

namespace {

bool Range(const std::wstring& text, StrictFrameRange& range) {
    const size_t cut = text.find(L':');
    long long first = 0, last = 0;
    if (cut == std::wstring::npos || !ParseWholeNumber(text.substr(0, cut), 0, 10000000, first) ||
        !ParseWholeNumber(text.substr(cut + 1), first, 10000000, last))
        return false;
    range = StrictFrameRange{static_cast<int>(first), static_cast<int>(last)};
    return true;
}

// splitmix64: a fixed, portable sequence, so a seed names the same frame times on every machine.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

bool ParseStrictOption(const std::wstring& name, const std::wstring& value, StrictOptions& options, bool& ok) {
    long long number = 0;
    ok = true;
    if (name == L"--mouse-name-number") {
        ok = ParseWholeNumber(value, 0, 1000000, number);
        options.mouseNameNumber = static_cast<int>(number);
    } else if (name == L"--mouse-keys") {
        const wchar_t* kinds[] = {L"own", L"swapped", L"other-number"};
        ok = false;
        for (int i = 0; i < 3; ++i) {
            if (value != kinds[i]) continue;
            options.mouseKeys = i;
            ok = true;
        }
    } else if (name == L"--obstruction-null") {
        StrictFrameRange range;
        ok = Range(value, range);
        options.obstructionNull.push_back(range);
    } else if (name == L"--dt-jitter") {
        const size_t cut = value.find(L':');
        double fraction = 0.0;
        ok = cut != std::wstring::npos && ParseWholeNumber(value.substr(0, cut), 0, 0xFFFFFFFFll, number) &&
             ParseFraction(value.substr(cut + 1), fraction) && fraction >= 0.0 && fraction < 1.0;
        options.dtJitterSeed = static_cast<unsigned>(number);
        options.dtJitter = fraction;
    } else if (name == L"--extra-cameras") {
        ok = ParseWholeNumber(value, 0, 14, number);
        options.extraCameras = static_cast<int>(number);
    } else if (name == L"--aim-with-camera") {
        ok = value == L"0" || value == L"1";
        options.aimWithCamera = value == L"1";
    } else if (name == L"--prehook-late-frame") {
        ok = ParseWholeNumber(value, 0, 10000000, number);
        options.latePreHooksFrame = static_cast<int>(number);
    } else {
        return false;
    }
    return true;
}

bool InStrictRanges(const std::vector<StrictFrameRange>& ranges, long long frame) {
    for (const StrictFrameRange& range : ranges)
        if (frame >= range.first && frame <= range.last) return true;
    return false;
}

double StrictFrameDt(const StrictOptions& options, double dt, long long frame) {
    if (options.dtJitter <= 0.0) return dt;
    const uint64_t bits = Mix(Mix(options.dtJitterSeed) ^ static_cast<uint64_t>(frame));
    const double u = static_cast<double>(bits >> 11) / 9007199254740992.0 * 2.0 - 1.0;   // -1 .. 1
    return dt * (1.0 + options.dtJitter * u);
}

int StrictExtraCamera(const StrictOptions& options, long long frame) {
    if (options.extraCameras <= 0 || frame % 2 == 0) return -1;
    return 2 + static_cast<int>((frame / 2) % options.extraCameras);
}

const char* StrictUsage() {
    return "\n"
           "Strictness (what the game does and a plug-in must live with):\n"
           "  --mouse-name-number N     FName number of the MouseX / MouseY key names (default 0)\n"
           "  --mouse-keys own|swapped|other-number  keys the mouse counts arrive under: their own (default);\n"
           "                            swapped (MouseX bound to aLookUp, MouseY to aTurn); other-number (own\n"
           "                            axes, but a key with the mouse name's index and another number)\n"
           "  --obstruction-null A:B    frames A..B: the stock obstruction function returns null (may repeat)\n"
           "  --curve unwritten-band    the default curve, but between 0.70 and 0.74 the curve functions leave\n"
           "                            their result floats unwritten\n"
           "  --dt-jitter SEED:F        each frame's dt is dt x (1 + F x u), u in -1..1 from the seed (0 <= F < 1);\n"
           "                            the dt results column shows it\n"
           "  --extra-cameras N         N more chase cameras (0..14): odd frames update them in turn, even\n"
           "                            frames camera 0 (more objects need a camera slot than a plug-in may keep)\n"
           "  --aim-with-camera 0|1     aim frames also run the chase camera's update, right after the aimer\n"
           "  --prehook-late-frame F    apply --prehook-late-slot / --prehook-late-callsite on the game thread\n"
           "                            right before frame F, instead of at the plug-in's performance-counter call\n"
           "Exit code 7: a fault on a host page (a write to read-only data, code run without execute).\n";
}
