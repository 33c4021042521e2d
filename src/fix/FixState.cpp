#include "fix/FixState.h"

#include <new>

std::atomic<unsigned char> RawCameraEnabled{1};
std::atomic<const CameraSettings*> CurrentSettings{nullptr};

bool IsRawCameraEnabled() { return RawCameraEnabled.load(std::memory_order_relaxed) != 0; }

void SetRawCameraEnabled(bool on) { RawCameraEnabled.store(on ? 1 : 0, std::memory_order_relaxed); }

void PublishSettings(const CameraSettings& settings) {
    // Snapshots are never freed: a hook may still hold the previous pointer.
    const CameraSettings* snapshot = new (std::nothrow) CameraSettings(settings);
    CurrentSettings.store(snapshot, std::memory_order_release);
}

void ResetDiagSnapshot(DiagSnapshot& snapshot) {
    snapshot = DiagSnapshot{};
    snapshot.SliderFactor = 1.0;
    snapshot.AimZoom = 1.0;
}
