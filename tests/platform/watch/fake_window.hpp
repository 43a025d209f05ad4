// A window for watching replays in tests: it counts what it is shown, keeps
// its notices, and presses the viewer's keys when told, on a clock of its
// own that moves only when the host sleeps.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace poprange::testing {

class FakeWindow final : public Platform {
 public:
  uint64_t Ticks() override { return static_cast<uint64_t>(std::llround(now * 1e6)); }
  void Sleep(uint64_t tick) override {
    ++sleeps;
    if (static_cast<double>(tick) / 1e6 > now) now = static_cast<double>(tick) / 1e6;
  }
  double LocalSeconds() override { return now; }
  void TakeEvents(EventSink& sink) override {
    // A test that waits for a key it never gets ends rather than hangs.
    if (presents >= closeAt || sleeps > 1000000) {
      sink.Take(PortEvent{.kind = PortEvent::Kind::Quit});
      return;
    }
    // The viewer answers a notice that asks for a key.
    if (answerTheEnd && !notices.empty() && notices.back().ends_with("press a key")) Key(sink, ' ');
    while (!pending.empty() && pending.front().presents <= presents && pending.front().sleeps <= sleeps) {
      sink.Take(pending.front().event);
      pending.pop_front();
    }
  }
  void Show(const Screen& screen) override {
    if (notices.empty() || notices.back() != screen.notice.text) notices.emplace_back(screen.notice.text);
    if (!screen.frame) {
      ++texts;
      return;
    }
    ++presents;
    lastFrame = screen.picture.pixels[0];
  }
  void Play(const Sound&) override { ++beeps; }
  std::filesystem::path UserFolder() override { return {}; }

  // The viewer presses key once the window has shown that many frames and
  // slept that many times; a closed window quits.
  void PressAt(uint64_t present, int key, uint64_t sleep = 0) {
    SendAt(present, PortEvent{.kind = PortEvent::Kind::Key, .value = key}, sleep);
  }
  // Any of the viewer's devices: a finger, a pad.
  void SendAt(uint64_t present, const PortEvent& event, uint64_t sleep = 0) {
    pending.push_back({present, sleep, event});
  }
  void CloseAt(uint64_t present) { closeAt = present; }

  uint64_t presents = 0, texts = 0, sleeps = 0;
  int beeps = 0;
  bool answerTheEnd = true;
  int lastFrame = -1;  // the first pixel of the last frame shown, as it was then
  std::vector<std::string> notices;
  double now = 50000.0;

 private:
  static void Key(EventSink& sink, int key) { sink.Take(PortEvent{.kind = PortEvent::Kind::Key, .value = key}); }
  struct Pending {
    uint64_t presents, sleeps;
    PortEvent event;
  };
  std::deque<Pending> pending;
  uint64_t closeAt = UINT64_MAX;
};

}  // namespace poprange::testing
