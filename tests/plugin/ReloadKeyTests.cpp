// ReloadIni pressed again and again while another program keeps rewriting the INI file, as an editor saving
// over and over would: every press reloads once, whatever state the file is in. A file of its own, so that
// it runs beside the other key tests.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CameraFixRun.h"

using namespace camerafix;

TEST_CASE("camera keys: ReloadIni pressed during INI rewrites reloads once per press" * doctest::test_suite("foreground")) {
    constexpr int Presses = 12;
    GameRun run;
    const std::string whole = "[Sensitivity]\r\nGlobal=1.5\r\n[Probe]\r\nMonitorSeconds=1\r\n";
    StartGameFolder(run, whole);
    const std::wstring ini = run.File(L"orvane-raw-mouse-fix.ini");
    std::atomic<bool> stop{false};
    std::atomic<int> rewrites{0};
    // Whole, half-written and absurd files in turn, every 20 ms, for the whole run.
    std::thread rewriter([&] {
        const std::string states[] = {whole, "[Sensitivity]\r\nGlob",
                                      "[Sensitivity]\r\nGlobal=3\r\nX=1e99\r\n[AutoCamera]\r\nFollowBehind=", ""};
        for (int n = 0; !stop.load(); ++n) {
            WriteWholeFile(ini, states[n % 4]);
            rewrites.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // A failed REQUIRE inside the run leaves by an exception: the rewriter must still be stopped and joined.
    struct StopRewriter {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~StopRewriter() {
            stop.store(true);
            if (thread.joinable()) thread.join();
        }
    } stopAtEnd{stop, rewriter};
    RunGame(run, KeyPressSeries(L"0x75", Presses));
    INFO(run.Log());
    CHECK(rewrites.load() > Presses);
    CHECK(CountStartingWith(run.log, "hotkey: ini reloaded") == Presses);
}
