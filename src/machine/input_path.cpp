/*
 * Keeps a record of what the current frame read, then hands every item to the hook, if one is set.
 */
#include "machine/input_path.hpp"

namespace poprange {

void InputPath::Pass(const Input& input) {
  switch (input.kind) {
    case Input::Kind::FrameBegin:
      frame_ = FrameInputs{};
      ++framesBegun_;
      inFrame_ = true;
      break;
    case Input::Kind::Mouse:
      if (inFrame_) frame_.mouse = input.mouse;
      break;
    case Input::Kind::Clock:
      // A repeat count of 1000 still fills at most the four slots; the hook gets the full count.
      for (uint64_t n = 0; inFrame_ && n < input.times && frame_.clocks < frame_.clock.size(); ++n)
        frame_.clock[frame_.clocks++] = input.time;
      break;
    case Input::Kind::Take:
      if (inFrame_) frame_.key = input.key;
      break;
    case Input::Kind::FrameEnd:
      // frame_ stays readable until the next FrameBegin.
      inFrame_ = false;
      break;
    case Input::Kind::Play:
    case Input::Kind::Press:
      break;
  }
  if (hook_) hook_->OnInput(input);
}

void InputPath::OnKeyPressed(int code) { Pass(Input::Key(Input::Kind::Press, code)); }

}  // namespace poprange
