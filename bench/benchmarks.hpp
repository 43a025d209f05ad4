#pragma once

#include "busy_world.hpp"

namespace poprange::bench {

inline constexpr const char* kFloorName = "memcpy/frameBytes";
inline constexpr const char* kDrawFrameName = "DrawFrame/busiest";
inline constexpr const char* kHeadlessFrameName = "HeadlessFrame/busiest";
// The same with the recording's check, as every player's game runs.
inline constexpr const char* kRealFrameName = "RealFrame/busiest";

void RegisterAll(BusyWorld& world);

}  // namespace poprange::bench
