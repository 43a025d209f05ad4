#include "platform/web/web_platform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include <vector>

#include "platform/beep_tone.hpp"
#include "platform/frame_pace.hpp"
#include "platform/kept_notice.hpp"
#include "platform/pad_input.hpp"
#include "platform/palette_table.hpp"
#include "platform/press_latch.hpp"
#include "platform/web/web_input.hpp"

extern "C" {
void poprange_web_show(const uint32_t* rgba, int width, int height, int isFrame);
double poprange_web_local_seconds();
void poprange_web_screen_rect(double* out);
int poprange_web_sound_rate();
void poprange_web_play(const float* samples, int count, int rate);
void poprange_web_sync();
int poprange_web_stop_asked();
void poprange_web_notice(const char* text, int typing);
int poprange_web_hidden();
int poprange_web_touch_aim();
int poprange_web_pointer_locked();
void poprange_web_text(const char* text, int length);
void poprange_web_present(const uint32_t* rgba, int width, int height, double dueMs);
int poprange_web_user_folder(char* out, int size);
}

namespace poprange {

namespace {

constexpr const char* kScreen = "#screen";
// A busy wait (the typing pauses spin on the clock) gives the browser a turn
// this often, so the page stays alive and shows the text.
constexpr double kYieldEveryMs = 10;
// Text is shown at most this often; the rest waits for the next turn.
constexpr double kTextEveryMs = 15;
// A wait for input sleeps in slices of this, and returns after a few.
constexpr int kWaitSliceMs = 10;
constexpr int kWaitSlices = 10;
// A hidden page looks again this often whether it is shown.
constexpr int kHiddenSliceMs = 100;
// A paced frame's wait ends this long before its picture is due: time to read
// the input and make the frame, then it waits for the display's refresh.
constexpr double kMakeAheadMs = 8;
// The port's ticks: microseconds of the page's steady clock.
constexpr uint64_t kTicksPerSecond = 1000000;

uint64_t Ticks() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(const WebOptions& options);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  void PresentFrame(const Picture& frame) override;
  void WaitFrame() override;
  void ShowText(const Picture& screen) override;
  Flow PollInput(Keyboard& keys) override;
  Flow WaitInput(Keyboard& keys) override;
  MouseReading ReadPointer() override;
  float Clock() override;
  void Beep() override;
  std::filesystem::path UserFolder() override;
  void ShowNotice(const Notice& notice) override;
  void BeginPlay() override;

 private:
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  void Listen();
  void PushKey(int code) {
    // Held keys repeat on the desktop too; a full buffer drops the newest.
    if (keyCount_ < keys_.size()) keys_[keyCount_++] = code;
  }
  // While the page is hidden, the game and its clock stand still.
  void HoldWhileHidden();
  // A point of the page's client area over the picture, in driver units.
  static MouseReading PointerAt(long clientX, long clientY);

  void Show(const Picture& picture, bool isFrame);
  // A paced frame waits for its animation frame; anything else shows it first.
  void ShowPendingFrame();
  void ShowPendingText();
  void Sleep(int ms);
  void SleepUntil(uint64_t tick);
  void YieldNow() { Sleep(0); }
  // Keys that came from the page since the last call, into the buffer.
  void MoveKeys(Keyboard& keys);

  WebOptions options_;
  FramePace pace_;
  MidnightClock clock_;
  PressLatch pointer_;
  web::TouchPad touch_;
  // A locked pointer's movement, in CSS pixels, as far over the picture.
  void MoveBy(long dx, long dy);
  double lockedRestX_ = 0, lockedRestY_ = 0;
  // The browser's first gamepad, sampled as the game asks for input.
  void PollPad(Keyboard& keys);
  PadInput pad_;
  std::array<double, static_cast<std::size_t>(PadAxis::Count)> padAxes_{};
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> padButtons_{};
  bool padThere_ = false;
  uint64_t padTicks_ = 0;
  KeptNotice notice_;  // the game's, in each device's words
  Device device_ = Device::MouseAndKeys;
  void UseDevice(Device device) {
    if (device == device_) return;
    device_ = device;
    SayNotice();
  }
  void SayNotice();
  std::array<int, Keyboard::kCapacity> keys_{};
  std::size_t keyCount_ = 0;
  bool waiting_ = false;  // in a wait for a key, where every key is the game's

  std::array<uint32_t, kVgaWidth * kVgaHeight> rgba_{};
  PaletteTable colours_{PixelWords::Rgba};
  std::vector<float> beep_;
  int beepRate_ = 0;
  Picture pendingText_{};
  std::string words_;  // the characters last handed to the page
  double lastText_ = -1e9, lastYield_ = 0;
  uint64_t due_ = 0;  // when the next paced frame is to be shown; 0 at once
  Picture pendingFrame_{};
};

WebPlatform::WebPlatform(const WebOptions& options)
    : options_(options),
      pace_(kTicksPerSecond, options_.fps),
      clock_(poprange_web_local_seconds(), Ticks(), kTicksPerSecond) {
  lastYield_ = emscripten_get_now();
  words_.reserve(kVgaWidth / 8 * kVgaHeight / 16 + kVgaHeight / 16);
  Listen();
}

WebPlatform::~WebPlatform() {
  emscripten_html5_remove_all_event_listeners();
  poprange_web_sync();
}

void WebPlatform::Listen() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnKey);
  emscripten_set_mousedown_callback(kScreen, this, false, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnMouse);
  emscripten_set_touchstart_callback(kScreen, this, false, OnTouch);
  emscripten_set_touchmove_callback(kScreen, this, false, OnTouch);
  emscripten_set_touchend_callback(kScreen, this, false, OnTouch);
  emscripten_set_touchcancel_callback(kScreen, this, false, OnTouch);
}

EM_BOOL WebPlatform::OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
  auto& port = *static_cast<WebPlatform*>(self);
  const std::optional<int> code = web::KeyCode(e->key, e->ctrlKey || e->metaKey, e->altKey);
  if (!code) return false;
  port.PushKey(*code);
  port.UseDevice(Device::MouseAndKeys);
  return web::TakenFromBrowser(*code, port.waiting_);
}

MouseReading WebPlatform::PointerAt(long clientX, long clientY) {
  double rect[4];
  poprange_web_screen_rect(rect);
  return web::PointerOnPicture(static_cast<double>(clientX) - rect[0], static_cast<double>(clientY) - rect[1], rect[2],
                               rect[3]);
}

EM_BOOL WebPlatform::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto& port = *static_cast<WebPlatform*>(self);
  const Button button = e->button == 2 ? Button::Right : Button::Left;
  if (poprange_web_pointer_locked() != 0) {
    port.MoveBy(e->movementX, e->movementY);
  } else {
    const MouseReading at = PointerAt(e->clientX, e->clientY);
    port.pointer_.Move(at.x, at.y);
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && (e->button == 0 || e->button == 2)) {
    // At a wait a left click is a key without a character.
    if (port.waiting_ && e->button == 0) port.PushKey(kKeyOther);
    port.pointer_.Press(button);
    port.UseDevice(Device::MouseAndKeys);
    return true;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEUP && (e->button == 0 || e->button == 2)) port.pointer_.Release(button);
  return false;
}

void WebPlatform::MoveBy(long dx, long dy) {
  double rect[4];
  poprange_web_screen_rect(rect);
  if (rect[2] <= 0 || rect[3] <= 0) return;
  lockedRestX_ += static_cast<double>(dx) * (kMouseMaxX + 1.0) / rect[2];
  lockedRestY_ += static_cast<double>(dy) * (kMouseMaxY + 1.0) / rect[3];
  const double wholeX = std::trunc(lockedRestX_), wholeY = std::trunc(lockedRestY_);
  lockedRestX_ -= wholeX;
  lockedRestY_ -= wholeY;
  const MouseReading at = pointer_.At();
  pointer_.Move(static_cast<int16_t>(std::clamp(at.x + wholeX, 0.0, double{kMouseMaxX})),
                static_cast<int16_t>(std::clamp(at.y + wholeY, 0.0, double{kMouseMaxY})));
}

EM_BOOL WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto& port = *static_cast<WebPlatform*>(self);
  const bool lifting = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
  int fingers = 0;
  const EmscriptenTouchPoint* first = nullptr;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (lifting && t.isChanged) continue;
    if (first == nullptr) first = &t;
    ++fingers;
  }
  const MouseReading at = first != nullptr ? PointerAt(first->clientX, first->clientY) : MouseReading{};
  // At a wait a tap is a key without a character, as a click is.
  if (port.waiting_ && type == EMSCRIPTEN_EVENT_TOUCHSTART && fingers == 1 && !port.touch_.Touched())
    port.PushKey(kKeyOther);
  port.touch_.Change(port.pointer_, fingers, at,
                     poprange_web_touch_aim() != 0 ? web::TouchPad::Aim::Touchpad : web::TouchPad::Aim::Direct);
  port.UseDevice(Device::Touch);
  return true;  // no scrolling, no mouse events made up from the touch
}

void WebPlatform::Sleep(int ms) {
  ShowPendingText();
  emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
  lastYield_ = emscripten_get_now();
}

// Every wait gives the browser a turn, even one already over.
void WebPlatform::SleepUntil(uint64_t tick) {
  const uint64_t now = Ticks();
  const uint64_t left = tick > now ? tick - now : 0;
  Sleep(static_cast<int>((left + 999) / 1000));
}

void WebPlatform::Show(const Picture& picture, bool isFrame) {
  if (picture.pixels == nullptr || picture.palette == nullptr) return;
  const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
  if (n > rgba_.size()) return;
  colours_.Convert(picture, rgba_.data(), static_cast<std::size_t>(picture.width));
  poprange_web_show(rgba_.data(), picture.width, picture.height, isFrame ? 1 : 0);
  // The page says the text screen's words too, only when they change.
  if (picture.text != words_) {
    words_.assign(picture.text);
    poprange_web_text(words_.data(), static_cast<int>(words_.size()));
  }
}

void WebPlatform::HoldWhileHidden() {
  if (!poprange_web_hidden()) return;
  clock_.Hold(Ticks());
  while (poprange_web_hidden() && !poprange_web_stop_asked()) Sleep(kHiddenSliceMs);
  clock_.Resume(Ticks());
}

void WebPlatform::PresentFrame(const Picture& frame) {
  pendingText_ = {};
  if (!pace_.Paced()) {
    Show(frame, true);
    return;
  }
  pendingFrame_ = frame;
}

void WebPlatform::ShowPendingFrame() {
  if (pendingFrame_.pixels == nullptr) return;
  Show(pendingFrame_, true);
  pendingFrame_ = {};
}

void WebPlatform::WaitFrame() {
  if (!pace_.Paced()) {
    HoldWhileHidden();
    // Every frame gives the browser a turn, to paint it and to hand over input.
    SleepUntil(pace_.Due(Ticks()));
    return;
  }
  // Paced, the picture goes out on the display's refresh nearest its time
  // on the game's grid, so each frame stays up for the same refreshes.
  const Picture frame = pendingFrame_;
  pendingFrame_ = {};
  if (frame.pixels == nullptr || frame.palette == nullptr) return;
  if (static_cast<std::size_t>(frame.width) * frame.height > rgba_.size()) return;
  colours_.Convert(frame, rgba_.data(), static_cast<std::size_t>(frame.width));
  ShowPendingText();
  poprange_web_present(rgba_.data(), frame.width, frame.height, static_cast<double>(due_) / 1000.0);
  lastYield_ = emscripten_get_now();
  if (!words_.empty()) {
    words_.clear();
    poprange_web_text(words_.data(), 0);
  }
  HoldWhileHidden();
  due_ = pace_.Due(Ticks());
  const uint64_t ahead = static_cast<uint64_t>(kMakeAheadMs * 1000);
  SleepUntil(due_ > ahead ? due_ - ahead : 0);
}

void WebPlatform::ShowText(const Picture& screen) {
  ShowPendingFrame();
  pendingText_ = screen;
  if (emscripten_get_now() - lastText_ >= kTextEveryMs) ShowPendingText();
}

void WebPlatform::ShowPendingText() {
  if (pendingText_.pixels == nullptr) return;
  Show(pendingText_, false);
  pendingText_ = {};
  lastText_ = emscripten_get_now();
}

void WebPlatform::MoveKeys(Keyboard& keys) {
  for (std::size_t i = 0; i < keyCount_; ++i) keys.Push(keys_[i]);
  keyCount_ = 0;
}

namespace {

// The standard mapping's buttons for each of the pad's, and its axes.
constexpr struct {
  int index;
  PadButton button;
} kPadButtons[] = {{0, PadButton::A},     {1, PadButton::B},     {2, PadButton::X},   {3, PadButton::Y},
                   {8, PadButton::Back},  {9, PadButton::Start}, {12, PadButton::Up}, {13, PadButton::Down},
                   {14, PadButton::Left}, {15, PadButton::Right}};
constexpr int kLeftTrigger = 6, kRightTrigger = 7;

}  // namespace

void WebPlatform::PollPad(Keyboard& keys) {
  EmscriptenGamepadEvent state{};
  const bool there = emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS &&
                     emscripten_get_num_gamepads() > 0 &&
                     emscripten_get_gamepad_status(0, &state) == EMSCRIPTEN_RESULT_SUCCESS && state.connected;
  if (!there) {
    if (padThere_) pad_.Unplugged(pointer_);
    padThere_ = false;
    padAxes_ = {};
    padButtons_ = {};
    return;
  }
  padThere_ = true;
  pad_.SetWait(waiting_, notice_.Typing());
  const auto axis = [&](PadAxis a, double value) {
    auto& was = padAxes_[static_cast<std::size_t>(a)];
    if (value == was) return;
    was = value;
    pad_.Axis(a, value, pointer_);
    if (pad_.Aiming()) UseDevice(Device::Pad);
  };
  for (int i = 0; i < 4 && i < state.numAxes; ++i) axis(static_cast<PadAxis>(i), state.axis[i]);
  if (state.numButtons > kRightTrigger) {
    axis(PadAxis::LeftTrigger, state.analogButton[kLeftTrigger]);
    axis(PadAxis::RightTrigger, state.analogButton[kRightTrigger]);
  }
  for (const auto& b : kPadButtons) {
    if (b.index >= state.numButtons) continue;
    const bool down = state.digitalButton[b.index] != 0;
    auto& was = padButtons_[static_cast<std::size_t>(b.button)];
    if (down == was) continue;
    was = down;
    pad_.Button(b.button, down, keys, pointer_);
    if (down) UseDevice(Device::Pad);
  }
  const uint64_t now = Ticks();
  const double seconds = padTicks_ == 0 ? 0 : static_cast<double>(now - padTicks_) / kTicksPerSecond;
  padTicks_ = now;
  MouseReading at = pointer_.At();
  pad_.Advance(seconds, at.x, at.y, keys);
  pointer_.Move(at.x, at.y);
}

Flow WebPlatform::PollInput(Keyboard& keys) {
  if (emscripten_get_now() - lastYield_ >= kYieldEveryMs) YieldNow();
  HoldWhileHidden();
  if (poprange_web_stop_asked()) return Flow::Quit;
  MoveKeys(keys);
  PollPad(keys);
  return Flow::Go;
}

Flow WebPlatform::WaitInput(Keyboard& keys) {
  ShowPendingFrame();
  // The table may just have been saved: keep it in the browser's storage.
  poprange_web_sync();
  waiting_ = true;
  const uint64_t before = keys.Presses();
  for (int slice = 0; slice < kWaitSlices; ++slice) {
    Sleep(kWaitSliceMs);
    if (poprange_web_stop_asked()) break;
    PollPad(keys);
    if (keyCount_ > 0 || pointer_.TakeNews() || keys.Presses() != before) break;
  }
  waiting_ = false;
  if (poprange_web_stop_asked()) return Flow::Quit;
  MoveKeys(keys);
  return Flow::Go;
}

MouseReading WebPlatform::ReadPointer() { return pointer_.Read(); }

float WebPlatform::Clock() { return clock_.Read(Ticks()); }

void WebPlatform::Beep() {
  // The page has sound only once a gesture allowed it; its rate is the device's.
  const int rate = poprange_web_sound_rate();
  if (rate <= 0) return;
  if (rate != beepRate_) {
    beep_.resize(BeepSamples(rate));
    MakeBeep(rate, beep_.data(), beep_.size());
    beepRate_ = rate;
  }
  poprange_web_play(beep_.data(), static_cast<int>(beep_.size()), rate);
}

std::filesystem::path WebPlatform::UserFolder() {
  char folder[256];
  return poprange_web_user_folder(folder, sizeof folder) ? std::filesystem::path(folder) : std::filesystem::path();
}

void WebPlatform::ShowNotice(const Notice& notice) {
  ShowPendingFrame();
  notice_.Keep(notice);
  SayNotice();
}

void WebPlatform::SayNotice() {
  const std::string_view said = notice_.For(device_);
  std::array<char, 256> text{};
  std::copy_n(said.data(), std::min(said.size(), text.size() - 1), text.data());
  poprange_web_notice(text.data(), notice_.Typing() ? 1 : 0);
}

void WebPlatform::BeginPlay() { pointer_.Forget(); }

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform(const WebOptions& options) {
  return std::make_unique<WebPlatform>(options);
}

}  // namespace poprange
