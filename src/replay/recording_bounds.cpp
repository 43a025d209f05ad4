/*
 * Screens a parsed script for values no game could produce, and works out how many frames a replay
 * of it may run. The checks go in a fixed order, the last frame, the step, the count of loading
 * readings and then the course of the clock, and the first that fails is the one returned.
 */
#include "replay/recording_bounds.hpp"

#include <algorithm>

namespace poprange {

namespace {

constexpr double kDay = 86400.0;

std::string Seconds(double v) {
  char buffer[32];
  return std::string(RealText(v, buffer));
}

}  // namespace

// Takes the maximum over the lists, so their order does not matter. The result is 0 when the
// script names no frame, the same as when it names just frame 0.
uint64_t LastFrameNamed(const Script& s) {
  uint64_t last = 0;
  for (const auto& m : s.mouse) last = std::max(last, m.frame);
  for (const auto& k : s.frameKeys) last = std::max(last, k.frame);
  for (const auto& c : s.clocks) last = std::max(last, c.frame);
  for (const auto& c : s.checks) last = std::max(last, c.frame);
  return last;
}

uint64_t FramesToReplay(const Script& script) {
  // Frames count from 0, so an end at frame 99 gives 100 frames. Clamping before the 1 is added
  // keeps the largest uint64_t from wrapping round to 0.
  return script.end ? std::min(script.end->frame, kMostFrames - 1) + 1 : kMostFrames;
}

std::optional<RecordingFault> ImpossibleInRecording(const Script& script) {
  const uint64_t last = script.end ? script.end->frame : LastFrameNamed(script);
  if (last >= kMostFrames)
    return RecordingFault{last, "no game lasts this long: a game shows fewer than " + std::to_string(kMostFrames) +
                                    " frames at any pace"};
  if (script.step && (*script.step < kShortestStep || *script.step > kLongestStep))
    return RecordingFault{std::nullopt,
                          "its frames take " + Seconds(*script.step) + " s each, which no pace gives (0.001 to 1 s)"};
  uint64_t loading = 0;
  // A reading counts as often as it repeats, so one line can pass the limit alone.
  for (const ScriptReading& r : script.clock) loading += r.times;
  if (loading > kMostLoadingReadings)
    return RecordingFault{std::nullopt, "its loading screen reads the clock " + std::to_string(loading) +
                                            " times, more than any start-up (" + std::to_string(kMostLoadingReadings) +
                                            ")"};
  // The readings as the game takes them, the loading screen's, the start's,
  // then each frame's; only midnight takes the clock back, as the game
  // judges it (a fall of more than half a day).
  double lastReading = -1;
  std::optional<RecordingFault> fault;
  auto take = [&](double reading, std::optional<uint64_t> frame) {
    if (fault) return;
    // A fall from 86399.9 to 0.1 passes as midnight, since 0.1 + 43200 is still below 86399.9; a
    // fall from 100 to 99.5 is a fault. Equal readings pass, and the first has nothing to be held
    // against because lastReading starts at -1.
    if (lastReading >= 0 && reading < lastReading && reading + kDay / 2 >= lastReading)
      fault = RecordingFault{frame,
                             "the clock runs backwards here, from " + Seconds(lastReading) + " to " + Seconds(reading)};
    lastReading = reading;
  };
  for (const ScriptReading& r : script.clock) take(r.seconds, std::nullopt);
  if (script.start) take(*script.start, std::nullopt);
  for (const ScriptClock& c : script.clocks)
    for (double reading : script.Readings(c)) take(reading, c.frame);
  return fault;
}

}  // namespace poprange
