#include "platform/headless/headless_platform.hpp"

namespace poprange {

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Script{}) {}

HeadlessPlatform::HeadlessPlatform(Script script, double defaultStep) : journal_(std::move(script), defaultStep) {
  pending_.reserve(64);  // so play allocates nothing
}

void HeadlessPlatform::PresentFrame(const Picture&) { journal_.FrameShown(pending_); }

Flow HeadlessPlatform::PollInput(Keyboard& keys) {
  for (int key : pending_) keys.Push(key);
  pending_.clear();
  return Flow::Go;
}

Flow HeadlessPlatform::WaitInput(Keyboard& keys) {
  PollInput(keys);
  const std::optional<std::vector<int>> wait = journal_.NextWait();
  if (!wait) {
    ranOut_ = true;
    return Flow::InputEnded;
  }
  for (int key : *wait) keys.Push(key);
  return Flow::Go;
}

}  // namespace poprange
