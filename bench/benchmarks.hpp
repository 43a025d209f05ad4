/*
 * Shares three benchmark names, so that registering a benchmark and looking up its time use the
 * same string.
 */
#pragma once

#include "busy_world.hpp"

namespace poprange::bench {

inline constexpr const char* kFloorName = "memcpy/frameBytes";
inline constexpr const char* kDrawFrameName = "DrawFrame/busiest";
inline constexpr const char* kHeadlessFrameName = "HeadlessFrame/busiest";

void RegisterAll(BusyWorld& world);

}  // namespace poprange::bench
