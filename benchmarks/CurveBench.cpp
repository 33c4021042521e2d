// What the raw pitch costs and how close it gets, measured in one stand-in run with the built plug-in:
// pitch evaluations per search (counted host curve calls), the time of one search against one
// QueryPerformanceCounter call and beside the engine's own getNewCurvePosition, and the pitch error
// against the target over a long mouse script. Figures only; nothing here passes or fails.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "StandinResults.h"
#include "StandinRun.h"

namespace {

// The script length. MouseScript fills to exactly this many entries, and the run must report one
// results row per entry.
constexpr int Frames = 2400;
// Rotation units per mouse Y count, used only to build the pitch target below.
constexpr double UnitsPerCount = 30.765511111111113;

using Row = std::map<std::string, double>;

// Mostly small motions, some medium ones and a few that run into the ends of the curve.
std::vector<int> MouseScript() {
    // The first five frames carry no counts and always count as quiet frames.
    std::vector<int> counts(5, 0);
    uint32_t state = 12345;
    // A linear congruential generator with a fixed seed, so every run replays the same script. For
    // span 5 it takes (state >> 8) % 11, which is 0..10, and subtracts 5, giving -5..5.
    auto next = [&state](int span) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(2 * span + 1)) - span;
    };
    while (counts.size() < Frames) {
        // 11 of the 19 kinds give small motions (within 5 counts), 6 give medium ones (within 40)
        // and 2 give large ones (within 300).
        const int kind = next(9) + 9;   // 0..18
        counts.push_back(kind < 11 ? next(5) : (kind < 17 ? next(40) : next(300)));
    }
    return counts;
}

// Running sum, maximum and count. The first value always becomes the maximum, even a negative one,
// and Mean gives 0 when nothing was added.
struct Figures {
    double sum = 0.0, max = 0.0;
    long long n = 0;
    void Add(double v) {
        sum += v;
        max = n == 0 || v > max ? v : max;
        ++n;
    }
    double Mean() const { return n ? sum / static_cast<double>(n) : 0.0; }
};

}  // namespace

int main() {
    TempFolder game(L"curve-bench");
    if (game.Path().empty()) {
        std::printf("curve_bench: no scratch folder\n");
        return 1;
    }
    const std::vector<int> counts = MouseScript();
    std::string script;
    // One line per frame: X count 0, then the Y count.
    for (int y : counts) script += "0," + std::to_string(y) + "\r\n";
    const std::wstring results = game.File(L"results.csv");
    if (!InstallBuiltPlugin(game, "[Fix]\r\nRawPitch=1\r\n") ||
        !WriteWholeFile(game.File(L"mouse.txt"), script)) {
        std::printf("curve_bench: cannot prepare the game folder\n");
        return 1;
    }
    std::vector<std::wstring> args = {L"--game-dir", game.Path(), L"--mouse", game.File(L"mouse.txt"), L"--results", results,
                                      L"--frame-sleep-ms", L"0", L"--wait-for-hooks-ms", L"60000", L"--curve-timing"};
    const std::vector<std::wstring> quiet = QuietStartupOptions();
    args.insert(args.end(), quiet.begin(), quiet.end());
    const ProcessResult run = RunStandin(args);
    StandinResults parsed;
    if (!ExitedWith(run, 0) || !ReadStandinResults(results, parsed)) {
        std::printf("curve_bench: the stand-in run failed: %s\n", RunReport(run).c_str());
        return 1;
    }

    const std::vector<Row>& rows = parsed.frames;
    // A missing summary key leaves counterTicks at 0, which the check below treats as a failed
    // run.
    const auto ticks = parsed.summary.find("counter_ticks_per_1000_calls");
    // one QueryPerformanceCounter call, in its own ticks
    const double counterTicks = ticks == parsed.summary.end() ? 0.0 : std::atof(ticks->second.c_str()) / 1000.0;
    // Rows are indexed by frame together with counts, so a row count that differs from the script
    // stops the benchmark.
    if (rows.size() != counts.size() || counterTicks <= 0.0) {
        std::printf("curve_bench: unexpected results (%u rows)\n", static_cast<unsigned>(rows.size()));
        return 1;
    }

    Figures evaluations, searchTicks, quietHookTicks, stockTicks, pitchError;
    // Frame 0 is skipped.
    for (size_t f = 1; f < rows.size(); ++f) {
        const Row& r = rows[f];
        // The hook's own share: ticks through the slot minus the ticks spent in the stock function
        // it wraps.
        const double hookTicks = r.at("slot_ticks") - r.at("stock_ticks");
        stockTicks.Add(r.at("stock_ticks"));
        if (counts[f] == 0) {
            quietHookTicks.Add(hookTicks);
            continue;
        }
        // Half the counted curve calls are reported as the pitch evaluations of this frame's
        // search.
        evaluations.Add(r.at("curve_calls") / 2.0);
        searchTicks.Add(hookTicks);
        const double position = r.at("position");
        // Frames where the position sits at 0 or 1 or beyond are left out of the error figures.
        if (position > 0.0 && position < 1.0) {
            // For example, 10 counts aim about 307.66 units past the stock pitch.
            const double target = r.at("stock_view_pitch") + UnitsPerCount * counts[f];
            pitchError.Add(std::fabs(r.at("cam_view_pitch") - target));
        }
    }

    std::printf("curve_bench: %u frames on the rising curve, %lld with mouse Y counts\n",
                static_cast<unsigned>(rows.size()), evaluations.n);
    std::printf("  pitch evaluations per search: mean %.1f, max %.0f (bound 166)\n", evaluations.Mean(), evaluations.max);
    std::printf("  one QueryPerformanceCounter call: %.3f ticks\n", counterTicks);
    std::printf("  hook around the stock function, with a search: mean %.0f ticks = %.0f counter calls, max %.0f = %.0f\n",
                searchTicks.Mean(), searchTicks.Mean() / counterTicks, searchTicks.max, searchTicks.max / counterTicks);
    std::printf("  hook around the stock function, no counts:     mean %.1f ticks = %.1f counter calls\n",
                quietHookTicks.Mean(), quietHookTicks.Mean() / counterTicks);
    std::printf("  stock getNewCurvePosition itself:              mean %.1f ticks = %.1f counter calls\n",
                stockTicks.Mean(), stockTicks.Mean() / counterTicks);
    std::printf("  pitch error against the target (%lld frames inside the curve): mean %.5f, max %.5f rotation units\n",
                pitchError.n, pitchError.Mean(), pitchError.max);
    return 0;
}
