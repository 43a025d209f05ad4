// A window for watching replays in tests: it counts what it is shown, keeps
// its notices, and presses the viewer's keys when told, on a clock of its own
// that a frame moves by 1/30 s and a wait by 50 ms.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace poprange::testing {

class FakeWindow final : public Platform {
 public:
  void PresentFrame(const Picture& frame) override {
    ++presents;
    lastFrame = frame.pixels;
    now += 1.0 / 30.0;
  }
  void ShowText(const Picture&) override { ++texts; }
  Flow PollInput(Keyboard& keys) override { return Press(keys, false); }
  Flow WaitInput(Keyboard& keys) override {
    ++waits;
    now += 0.05;
    // The viewer answers a notice that asks for a key.
    if (answerTheEnd && !notices.empty() && notices.back().ends_with("press a key")) keys.Push(' ');
    return Press(keys, true);
  }
  MouseReading ReadPointer() override { return {}; }
  float Clock() override { return static_cast<float>(now); }
  void Beep() override { ++beeps; }
  std::filesystem::path UserFolder() override { return {}; }
  void ShowNotice(const Notice& notice) override { notices.emplace_back(notice.text); }

  // The viewer presses key once the window has shown that many frames, or
  // (inWait) at the next wait after that; a closed window quits.
  void PressAt(uint64_t present, int key, bool inWait = false) { pending.push_back({present, key, inWait}); }
  void CloseAt(uint64_t present) { closeAt = present; }

  uint64_t presents = 0, texts = 0, waits = 0;
  int beeps = 0;
  bool answerTheEnd = true;
  const uint8_t* lastFrame = nullptr;
  std::vector<std::string> notices;
  double now = 50000.0;

 private:
  struct Pending {
    uint64_t present;
    int key;
    bool inWait;
  };
  Flow Press(Keyboard& keys, bool waiting) {
    // A test that waits for a key it never gets ends rather than hangs.
    if (presents >= closeAt || waits > 100000) return Flow::Quit;
    while (!pending.empty() && pending.front().present <= presents && (waiting || !pending.front().inWait)) {
      keys.Push(pending.front().key);
      pending.pop_front();
    }
    return Flow::Go;
  }
  std::deque<Pending> pending;
  uint64_t closeAt = UINT64_MAX;
};

}  // namespace poprange::testing
