/*
 * Plays a journal's keys into the game's keyboard, after each frame and at each wait, and keeps a
 * list of the notices shown.
 */
#include "platform/headless/headless_platform.hpp"

#include "files/user_folder.hpp"

namespace poprange {

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Script{}) {}

HeadlessPlatform::HeadlessPlatform(Script script, double defaultStep) : journal_(std::move(script), defaultStep) {
  pending_.reserve(64);  // so play allocates nothing
  notice_.reserve(128);
}

std::filesystem::path HeadlessPlatform::UserFolder() { return PerUserFolder(); }

// The remembered notice starts empty and not typing, so an empty first one is not noted.
void HeadlessPlatform::Show(const Screen& screen) {
  // A notice is noted as it changes.
  if (screen.notice.text == notice_ && screen.notice.typing == typing_) return;
  notice_.assign(screen.notice.text);
  typing_ = screen.notice.typing;
  notices_.push_back((typing_ ? "typing: " : "") + notice_);
}

void HeadlessPlatform::FrameShown(Keyboard& keys) {
  journal_.FrameShown(pending_);
  for (int key : pending_) keys.Push(key);
  // Clearing keeps the reserved capacity for the next frame.
  pending_.clear();
}

Flow HeadlessPlatform::WaitKeys(Keyboard& keys) {
  const std::optional<std::vector<int>> wait = journal_.NextWait();
  // A wait with no keys still returns Go; only a missing one ends the input.
  if (!wait) {
    ranOut_ = true;
    return Flow::InputEnded;
  }
  for (int key : *wait) keys.Push(key);
  return Flow::Go;
}

}  // namespace poprange
