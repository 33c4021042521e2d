// The engine data of the aiming scenarios: names placed at chosen indices or published late, names that
// differ from the wanted ones only in case, a numbered aimer class, and takedown callers at the edge of
// the four-object chain (ImageOptions::aimScenarios and the aim-name options).
#pragma once
#include <cstdint>

#include "HostImage.h"

namespace standin {
namespace enginedata {

// The aim name of that index (0 Update .. 3 the takedown class) is placed at an index or published late.
bool AimNameMoved(const ImageOptions& options, int which);
// Names a case-blind search finds before the real ones.
void AddAimDecoyNames();
// Places the moved aim names at their indices (the gaps null) and the late one last; false when an
// index is already taken.
bool PlaceAimNames(const ImageOptions& options, const char* const* aimNames);
// The published count stops before the late name (and the names made after it) until it is released.
void HoldBackLateAimName(uint32_t namesData);
// The decoy aimers, the case-variant class and function and the takedown chains.
bool BuildAimScenarioObjects();

}  // namespace enginedata
}  // namespace standin
