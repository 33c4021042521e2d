// The yaw the chase-camera hooks add, written here independently of the plug-in: the whole rotation
// units of counts x units per count, the remainder carried to the next update of the same camera.
#pragma once
#include <doctest/doctest.h>

#include <cmath>
#include <vector>

#include "FrameTiming.h"
#include "StandinResults.h"

namespace camerafix {

constexpr double CameraRebaseMs = 250.0;  // a camera unseen this long starts again from the current counts

struct YawModel {
    double unitsPerCount = 0.0;
    double remainder = 0.0;
    long long applied = 0;  // counts turned into yaw (or held in the remainder)
    double added = 0.0;     // whole units added
    double Apply(long long counts) {
        if (counts == 0) return 0.0;
        const double total = unitsPerCount * static_cast<double>(counts) + remainder;
        const double whole = std::trunc(total);
        remainder = total - whole;
        applied += counts;
        added += whole;
        return whole;
    }
};

// The hooked yaw of a frame: the whole units added to the stock result in single precision.
inline bool YawAddedIs(const StandinResults& r, size_t frame, double whole) {
    const float stock = static_cast<float>(r.At(frame, "tweak_yaw_stock"));
    return static_cast<float>(r.At(frame, "tweak_yaw_out")) == static_cast<float>(static_cast<float>(whole) + stock);
}

enum class Rebase { No, Yes, Maybe };

// Whether the camera's update in frame `now` came after its re-base time, when it was last updated in
// frame `last`: the frame times can only prove it either way, or leave it open.
inline Rebase RebaseBetween(const FrameTiming& time, size_t last, size_t now) {
    if (time.SurelyWithin(last, now, CameraRebaseMs)) return Rebase::No;
    if (time.SurelyBeyond(last, now, CameraRebaseMs)) return Rebase::Yes;
    return Rebase::Maybe;
}

// One camera's yaw over a run. When the frame times cannot tell whether the camera re-based (its
// pending counts dropped, its remainder cleared), both outcomes are followed until the added yaw tells
// them apart, so the check holds however a loaded machine spaced the frames.
class YawTracker {
public:
    explicit YawTracker(double unitsPerCount) { models_.push_back(YawModel{unitsPerCount}); }

    // One update of the camera that turns by the counts taken since its last update. Checks the added
    // yaw against every outcome still possible.
    void Update(const StandinResults& r, size_t frame, long long counts, Rebase rebase) {
        if (rebase != Rebase::No) ++rebasesAllowed_;
        std::vector<YawModel> next;
        for (const YawModel& model : models_) {
            if (rebase != Rebase::Yes) {
                YawModel kept = model;
                if (YawAddedIs(r, frame, kept.Apply(counts))) Keep(next, kept);
            }
            if (rebase != Rebase::No) {
                YawModel fresh = model;
                fresh.remainder = 0.0;
                if (YawAddedIs(r, frame, 0.0)) Keep(next, fresh);
            }
        }
        CHECK_MESSAGE(!next.empty(), "frame " << frame << ": the added yaw " << r.At(frame, "tweak_yaw_out") << " - "
                                              << r.At(frame, "tweak_yaw_stock") << " fits no outcome for "
                                              << counts << " counts");
        if (!next.empty()) models_.swap(next);
    }
    // Any outcome that fits every update so far.
    const YawModel& Model() const { return models_.front(); }
    // Updates whose frame times left a re-base possible.
    int RebasesAllowed() const { return rebasesAllowed_; }

private:
    static void Keep(std::vector<YawModel>& into, const YawModel& model) {
        for (const YawModel& m : into)
            if (m.remainder == model.remainder && m.applied == model.applied) return;
        into.push_back(model);
    }
    std::vector<YawModel> models_;
    int rebasesAllowed_ = 0;
};

}  // namespace camerafix
