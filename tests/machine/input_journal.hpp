// What passes the one input path, as a line of words: P play, B0 frame 0
// begins, M mouse, C clock, K97 a press of 'a', T97 'a' taken (T- nothing),
// E0 frame 0 ends.
#pragma once

#include <string>

#include "machine/input_path.hpp"

namespace poprange::testing {

class InputJournal final : public InputHook {
 public:
  void OnInput(const Input& in) override {
    if (!text.empty()) text += ' ';
    switch (in.kind) {
      case Input::Kind::Play:
        text += 'P';
        break;
      case Input::Kind::FrameBegin:
        text += 'B' + std::to_string(in.frame);
        break;
      case Input::Kind::Mouse:
        text += 'M';
        break;
      case Input::Kind::Clock:
        text += 'C';
        break;
      case Input::Kind::Press:
        text += 'K' + std::to_string(*in.key);
        break;
      case Input::Kind::Take:
        text += in.key ? 'T' + std::to_string(*in.key) : std::string("T-");
        break;
      case Input::Kind::FrameEnd:
        text += 'E' + std::to_string(in.frame);
        break;
    }
  }
  std::string text;
};

}  // namespace poprange::testing
