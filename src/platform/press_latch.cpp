/*
 * Keeps two flags per button: Press sets both, Release clears only down_, and Read reports either
 * one, then clears pressed_.
 */
#include "platform/press_latch.hpp"

namespace poprange {

void PressLatch::Move(int16_t x, int16_t y) {
  at_.x = x;
  at_.y = y;
}

void PressLatch::Press(Button b) {
  // A repeated press of a held button stops here, so after a Read it sets neither pressed_ nor
  // news_ again.
  if (down_[Index(b)]) return;
  down_[Index(b)] = true;
  pressed_[Index(b)] = true;
  news_ = true;
}

void PressLatch::Release(Button b) { down_[Index(b)] = false; }

void PressLatch::ReleaseAll() { down_ = {}; }

void PressLatch::Withdraw(Button b) {
  down_[Index(b)] = false;
  pressed_[Index(b)] = false;
}

MouseReading PressLatch::Read() {
  MouseReading r = at_;
  r.left = down_[Index(Button::Left)] || pressed_[Index(Button::Left)];
  r.right = down_[Index(Button::Right)] || pressed_[Index(Button::Right)];
  pressed_ = {};
  return r;
}

bool PressLatch::TakeNews() {
  const bool news = news_;
  news_ = false;
  return news;
}

}  // namespace poprange
