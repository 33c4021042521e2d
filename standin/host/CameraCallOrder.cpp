// Single steps of a chase camera's update, each through the camera's table as the engine calls it, for
// orders the engine's usual update does not make but a game with two cameras can: GetTweakYaw twice
// before the curve step, or two cameras' steps interleaved.
#include "CallChecks.h"
#include "EngineInternal.h"
#include "HostImage.h"
#include "HostLayout.h"

namespace standin {

namespace {
using TweakYawFn = float(HOSTCALL*)(uint32_t, float, float, float);
using CurvePositionFn = float(HOSTCALL*)(uint32_t, float, float, float);
constexpr float StepDt = 1.0f / 60.0f;

template <class F>
CheckedSlotCall<F> ChaseSlot(uint32_t camera, uint32_t offset) {
    return CheckedSlotCall<F>{At<uint32_t>(Field<uint32_t>(camera, ObjVtable) + offset), "chase camera slot", offset};
}
}  // namespace

void RunCameraStep(int index, CameraStep step) {
    if (!ImageBuilt() || index < 0 || index > 1) return;
    const uint32_t camera = Engine.objects.chaseCamera[index];
    if (step == CameraStep::TweakYaw) {
        ChaseSlot<TweakYawFn>(camera, SlotGetTweakYaw)(camera, StepDt, Field<float>(camera, CamStickX), 0.0f);
        return;
    }
    float& position = Field<float>(camera, CamCurvePosition);
    position = ChaseSlot<CurvePositionFn>(camera, SlotGetNewCurvePosition)(camera, Field<float>(camera, CamStickY),
                                                                          position, StepDt);
}

}  // namespace standin
