// The one way in. Everything the machine hands the game passes here, one
// item at a time in the order the game asks for it: mouse readings, clock
// readings, the keys the port hands over and the keys the game takes, with
// the start of play and each frame's beginning and end marked among them.
// One hook sees each item go by; it records, traces and checks. A recording
// is the list of what passed, and a replay hands the same list back through
// a port.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/keyboard.hpp"
#include "platform/mouse_reading.hpp"

namespace poprange {

struct Input {
  enum class Kind : uint8_t {
    Play,        // start-up is over: the next clock reading is the game's start
    FrameBegin,  // a frame of play begins
    Mouse,       // the driver's reading, held to its range
    Clock,       // a clock reading
    Press,       // a key the port handed over, even one a full buffer drops
    Take,        // what the game took from the keyboard buffer: a key or none
    FrameEnd,    // the frame is over, its key polled
  };
  Kind kind = Kind::Play;
  uint64_t frame = 0;      // FrameBegin and FrameEnd: which, from 0
  MouseReading mouse;      // Mouse
  double time = 0;         // Clock: seconds on the game's clock, whole days passed included
  uint64_t times = 1;      // Clock: the same reading this many times in a row
  std::optional<int> key;  // Press, Take

  static Input Mark(Kind kind, uint64_t frame = 0) {
    Input in;
    in.kind = kind;
    in.frame = frame;
    return in;
  }
  static Input Mouse(const MouseReading& m) {
    Input in = Mark(Kind::Mouse);
    in.mouse = m;
    return in;
  }
  static Input ClockAt(double time) {
    Input in = Mark(Kind::Clock);
    in.time = time;
    return in;
  }
  static Input Key(Kind kind, std::optional<int> key) {
    Input in = Mark(kind);
    in.key = key;
    return in;
  }
};

// What one frame of play read, for traces and checks.
struct FrameInputs {
  static constexpr std::size_t kClockRoom = 4;  // a frame reads the clock twice

  MouseReading mouse;
  std::optional<int> key;                  // the key the frame's poll took, if any
  std::array<double, kClockRoom> clock{};  // the frame's readings on the game's clock, in order
  std::size_t clocks = 0;                  // how many of them there are
};

class InputHook {
 public:
  virtual void OnInput(const Input& input) = 0;

 protected:
  ~InputHook() = default;
};

class InputPath final : public KeyObserver {
 public:
  // Keeps the frame's record and tells the hook.
  void Pass(const Input& input);
  void OnKeyPressed(int code) override;

  // The frame under way, or the last one once it is over.
  const FrameInputs& Frame() const { return frame_; }
  uint64_t FramesBegun() const { return framesBegun_; }
  // One hook at a time; null for none.
  void SetHook(InputHook* hook) { hook_ = hook; }

 private:
  FrameInputs frame_;
  uint64_t framesBegun_ = 0;
  bool inFrame_ = false;
  InputHook* hook_ = nullptr;
};

}  // namespace poprange
