// Cost of the camera hooks on the game thread, inside the stand-in's image with the fix installed: a
// taken mouse event through the hooked axis slot against the same event through the stock function,
// and the GetTweakYaw hook against the stock GetTweakYaw, each also against one QueryPerformanceCounter
// call timed in the same run (absolute times mean little under emulation).
#include <windows.h>

#include <cstdio>

#include "HostImage.h"
#include "fix/FixState.h"
#include "fix/PatchInstaller.h"
#include "verify/HostAddresses.h"

namespace {

constexpr int Rounds = 5;          // best of: other processes disturb single runs
constexpr int Calls = 20000;       // calls per round and kind

LONGLONG Now() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

template <class T>
T& Field(uint32_t object, uint32_t offset) { return *reinterpret_cast<T*>(static_cast<uintptr_t>(object + offset)); }

template <class F>
F SlotOf(uint32_t object, uint32_t offset) {
    return HostPointer<F>(Field<uint32_t>(Field<uint32_t>(object, 0), offset));
}

struct Timing {
    double best = 1e300;
    void Take(LONGLONG ticks, LONGLONG frequency) {
        const double ns = static_cast<double>(ticks) * 1e9 / static_cast<double>(frequency) / Calls;
        if (ns < best) best = ns;
    }
};

}  // namespace

int main() {
    if (!standin::BuildReferenceImage(standin::ImageOptions{})) {
        std::printf("camera_hook_bench: the stand-in image could not be built: %s\n", standin::LastImageError());
        return 1;
    }
    char status[192] = {};
    if (!InstallFix(status, sizeof status)) {
        std::printf("camera_hook_bench: fix not installed: %s\n", status);
        return 1;
    }
    LARGE_INTEGER frequencyValue;
    QueryPerformanceFrequency(&frequencyValue);
    const LONGLONG frequency = frequencyValue.QuadPart;

    const standin::HostObjects objects = standin::GetHostObjects();
    const uint32_t input = objects.playerInput;
    const uint32_t camera = objects.chaseCamera[0];
    // Every event is a mouse X event on aTurn, with the chase camera live for the whole run.
    Field<int32_t>(input, PlayerInputField::LastAxisKeyNameIndex) = *HostPointer<int32_t*>(EngineGlobal::MouseXNameIndex);
    Field<int32_t>(input, PlayerInputField::LastAxisKeyNameNumber) = *HostPointer<int32_t*>(EngineGlobal::MouseXNameNumber);
    LastTweakYawTime = 1e300;
    float* aTurn = &Field<float>(input, PlayerInputField::ATurn);

    const auto hookedAxis = SlotOf<AxisAccumulateFn>(input, PlayerInputVtable::AxisAccumulate);
    const auto stockAxis = HostPointer<AxisAccumulateFn>(StockFunctionAddress::AxisAccumulate);
    const auto hookedYaw = SlotOf<GetTweakYawFn>(camera, ChaseCameraVtable::GetTweakYaw);
    const auto stockYaw = HostPointer<GetTweakYawFn>(StockFunctionAddress::GetTweakYaw);

    Timing counter, axisHooked, axisStock, yawHooked, yawStock;
    volatile LONGLONG sink = 0;
    volatile float yawSink = 0.0f;
    const int64_t takenBefore = TakenCountSumX;
    for (int round = 0; round < Rounds; ++round) {
        LONGLONG start = Now();
        for (int i = 0; i < Calls; ++i) sink = sink + Now();
        counter.Take(Now() - start, frequency);

        start = Now();
        for (int i = 0; i < Calls; ++i) hookedAxis(HostPointer<void*>(input), aTurn, 0.25f);
        axisHooked.Take(Now() - start, frequency);

        start = Now();
        for (int i = 0; i < Calls; ++i) stockAxis(HostPointer<void*>(input), aTurn, (i & 1) ? 0.25f : -0.25f);
        axisStock.Take(Now() - start, frequency);

        start = Now();
        for (int i = 0; i < Calls; ++i) yawSink = hookedYaw(HostPointer<void*>(camera), 1.0f / 60.0f, 0.0f, 100.0f);
        yawHooked.Take(Now() - start, frequency);

        start = Now();
        for (int i = 0; i < Calls; ++i) yawSink = stockYaw(HostPointer<void*>(camera), 1.0f / 60.0f, 0.0f, 100.0f);
        yawStock.Take(Now() - start, frequency);
        LastTweakYawTime = 1e300;  // the hooked GetTweakYaw stamped the real time: keep the camera live
    }
    (void)sink;
    (void)yawSink;

    const standin::StockCalls calls = standin::ReadStockCalls();
    std::printf("camera hooks, best of %d rounds of %d calls (ns per call under emulation):\n", Rounds, Calls);
    std::printf("  QueryPerformanceCounter         %9.1f ns\n", counter.best);
    std::printf("  taken mouse event, hooked slot  %9.1f ns  (%.2f x stock, %.2f QPC calls)\n", axisHooked.best,
                axisHooked.best / axisStock.best, axisHooked.best / counter.best);
    std::printf("  mouse event, stock function     %9.1f ns  (%.2f QPC calls)\n", axisStock.best,
                axisStock.best / counter.best);
    std::printf("  GetTweakYaw hook                %9.1f ns  (%.2f x stock, %.2f QPC calls)\n", yawHooked.best,
                yawHooked.best / yawStock.best, yawHooked.best / counter.best);
    std::printf("  GetTweakYaw stock               %9.1f ns  (%.2f QPC calls)\n", yawStock.best,
                yawStock.best / counter.best);
    std::printf("work: %lu stock accumulate runs for %d events; counts taken %lld; aTurn %.3f (taken events leave it)\n",
                static_cast<unsigned long>(calls.axisAccumulate), 2 * Rounds * Calls,
                static_cast<long long>(TakenCountSumX - takenBefore), static_cast<double>(*aTurn));
    return 0;
}
