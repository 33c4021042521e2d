// The list of scenarios. Its order is the order of their rows within a --help heading, of their work
// in every step (start-up events of the same time, image set-up, each frame) and of their results
// columns, so a new scenario goes at the end.
#include "Scenario.h"

const std::vector<const Scenario*>& Scenarios() {
    static const std::vector<const Scenario*> list = {
        &TimelineScenario, &KeysScenario, &DumpScenario, &CameraScenario,
        &CurveScenario,    &AimScenario,  &StrictScenario, &LifetimeScenario,
        &ClockScenario,    &CameraOrderScenario,
    };
    return list;
}
