/*
 * Each finished frame's trace line is folded into a running CRC, which is compared, along with the
 * score, to the checks a recording carries. FollowedGame drives this from the machine's input
 * hook, and the first difference found is kept.
 */
#include "replay/game_check.hpp"

#include "facts/crc32.hpp"

namespace poprange {

uint32_t GameCheck::Add(std::string_view line) {
  crc_ = Crc32(crc_, line.data(), line.size());
  return crc_;
}

void GameChecker::Compare(uint64_t frame, int16_t score, uint32_t crc) {
  // Relies on checks in frame order. With checks at 10 and 20, a call for frame 15 passes over 10
  // uncompared and leaves 20 waiting.
  while (next_ < checks_.size() && checks_[next_].frame <= frame) {
    const ScriptCheck& want = checks_[next_++];
    if (want.frame != frame || fault_) continue;
    if (want.score != score) {
      fault_ = CheckFault{
          frame, "the score is " + std::to_string(score) + " here, the recording says " + std::to_string(want.score)};
    } else if (want.crc != crc) {
      fault_ = CheckFault{frame, "the game is not the one recorded (its check differs)"};
    }
  }
}

FollowedGame::FollowedGame(Context& ctx, const std::vector<ScriptCheck>& checks) : ctx_(ctx), checker_(checks) {
  ctx_.machine.SetInputHook(this);
  ctx_.shownCrc.wanted = true;
}

FollowedGame::~FollowedGame() {
  ctx_.machine.SetInputHook(nullptr);
  ctx_.shownCrc.wanted = false;
}

void FollowedGame::OnInput(const Input& input) {
  if (input.kind != Input::Kind::FrameEnd) return;
  checker_.Compare(input.frame, ctx_.state.score, check_.Add(format_.Frame(ctx_, input.frame)));
}

}  // namespace poprange
