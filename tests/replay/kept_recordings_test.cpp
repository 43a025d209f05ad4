/*
 * Checks the place a score takes in a descending table: 90 lands at 4, below both equal rows,
 * while 10 only ties the last row and gets 0, no place.
 */
#include "replay/kept_recordings.hpp"

#include <gtest/gtest.h>

namespace poprange {
namespace {

TEST(KeptRecordings, PlaceTakenGoesBelowEqualScores) {
  const std::array<int16_t, 10> table = {100, 90, 90, 70, 60, 50, 40, 30, 20, 10};
  const std::pair<int16_t, int> cases[] = {{101, 1}, {100, 2}, {95, 2}, {90, 4}, {71, 4}, {11, 10}, {10, 0}, {-5, 0}};
  for (const auto& [score, place] : cases) EXPECT_EQ(PlaceTaken(table, score), place) << score;
  EXPECT_EQ(KeptRecordingPath("high/recordings/RANGE", 3), std::filesystem::path("high/recordings/RANGE/3.rec"));
}

}  // namespace
}  // namespace poprange
