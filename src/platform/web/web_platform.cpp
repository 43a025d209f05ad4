/*
 * Browser events become PortEvents, queued as the page's callbacks fire, and TakeEvents hands them
 * to the sink in the order they came. It then adds what has to be polled: the gamepad, whether the
 * page is hidden and whether a stop was asked for. In the other direction Show converts a
 * picture's palette pixels to 32-bit words and gives them to the page through the poprange_web
 * functions. Show and OnKey share waiting_, so the last notice shown decides which keys are kept
 * from the browser.
 */
#include "platform/web/web_platform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>

#include "platform/pad_input.hpp"
#include "platform/palette_table.hpp"
#include "platform/screen_layout.hpp"
#include "platform/web/web_input.hpp"

extern "C" {
void poprange_web_show(const uint32_t* rgba, int width, int height, int isFrame);
double poprange_web_local_seconds();
// Fills four doubles, the picture's left, top, width and height, in the client coordinates that
// mouse and touch events use.
void poprange_web_screen_rect(double* out);
void poprange_web_play(const float* samples, int count, int rate);
int poprange_web_stop_asked();
void poprange_web_notice(const char* text, int length, int typing);
void poprange_web_device(int device);
int poprange_web_field_open();
int poprange_web_started_by();
int poprange_web_hidden();
int poprange_web_touch_aim();
int poprange_web_pointer_locked();
int poprange_web_pad(double* axes, bool* buttons);
void poprange_web_text(const char* text, int length);
int poprange_web_user_folder(char* out, int size);
}

namespace poprange {

namespace {

constexpr const char* kScreen = "#screen";

// What came from the page's callbacks, until the machine takes it.
class EventQueue {
 public:
  void Put(const PortEvent& e) {
    if (count_ < events_.size()) events_[count_++] = e;  // a full queue drops the newest
  }
  // An event put while the sink takes another is still handed over in this loop, since count_ is
  // read again at each step.
  void Hand(EventSink& sink) {
    for (std::size_t i = 0; i < count_; ++i) sink.Take(events_[i]);
    count_ = 0;
  }

 private:
  std::array<PortEvent, 256> events_{};
  std::size_t count_ = 0;
};

class WebPlatform final : public Platform {
 public:
  WebPlatform();
  ~WebPlatform() override;
  // The page's listeners hold this object's address: a copy would hear nothing, and its destructor
  // would take the listeners from the first.
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // The browser's clock is in milliseconds and ticks are microseconds, so 16.5 ms gives 16500.
  uint64_t Ticks() override { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }
  void Sleep(uint64_t) override {}  // the page's host is called back, never asleep
  double LocalSeconds() override { return poprange_web_local_seconds(); }
  void TakeEvents(EventSink& sink) override;
  void Show(const Screen& screen) override;
  void Play(const Sound& sound) override {
    poprange_web_play(sound.samples, static_cast<int>(sound.count), sound.rate);
  }
  std::filesystem::path UserFolder() override;

 private:
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  // A point of the page's client area over the picture, in driver units.
  static DriverPoint PointerAt(long clientX, long clientY);
  // A locked pointer's movement, in CSS pixels, as far over the picture.
  void MoveBy(long dx, long dy);

  EventQueue queue_;
  bool waiting_ = false;  // a notice is up: every key is the game's
  // What the sink was last told, so a change of visibility is reported once and Quit a single
  // time.
  bool hidden_ = false, stopped_ = false;
  std::array<uint32_t, kVgaWidth * kVgaHeight> rgba_{};
  PaletteTable colours_{PixelWords::Rgba};
  DriverMotion locked_;
  PadChanges pad_;  // the browser's first gamepad, read at each turn
};

WebPlatform::WebPlatform() {
  // What started the game is in hand before anything else is used: the
  // finger lifted, the pad's button let go.
  const int by = poprange_web_started_by();
  if (by == 1) queue_.Put(PortEvent{.kind = PortEvent::Kind::Fingers, .value = 0});
  if (by == 2) queue_.Put(PortEvent{.kind = PortEvent::Kind::PadButton, .button = 0, .value = 0});
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnKey);
  // Presses and touches count only on the canvas, but moves and releases are heard on the whole
  // window, so a button let go outside the picture still gives its Release.
  emscripten_set_mousedown_callback(kScreen, this, false, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnMouse);
  emscripten_set_touchstart_callback(kScreen, this, false, OnTouch);
  emscripten_set_touchmove_callback(kScreen, this, false, OnTouch);
  emscripten_set_touchend_callback(kScreen, this, false, OnTouch);
  emscripten_set_touchcancel_callback(kScreen, this, false, OnTouch);
}

// Removes every listener set through html5.h, whoever set it, so that none is called with a dead
// object.
WebPlatform::~WebPlatform() { emscripten_html5_remove_all_event_listeners(); }

// Returning true cancels the browser's own action. With no notice up, Enter is queued and still
// reaches the browser, while the left arrow is queued and kept from it.
EM_BOOL WebPlatform::OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
  auto& port = *static_cast<WebPlatform*>(self);
  const std::optional<int> code = web::KeyCode(e->key, e->ctrlKey || e->metaKey, e->altKey);
  if (!code) return false;
  // The page's field at the name entry is where a touch screen's keyboard types.
  const auto glass = static_cast<uint8_t>(poprange_web_field_open() != 0 ? kTypedOnGlass : 0);
  port.queue_.Put(PortEvent{.kind = PortEvent::Kind::Key, .button = glass, .value = *code});
  return web::TakenFromBrowser(*code, port.waiting_);
}

// The rectangle is asked for at each event, so scrolling or resizing the page cannot leave it
// stale. With the picture at 100, 50, a client point of 260, 150 lies 160, 100 from its corner.
DriverPoint WebPlatform::PointerAt(long clientX, long clientY) {
  double rect[4];
  poprange_web_screen_rect(rect);
  return PointOnPicture(static_cast<double>(clientX) - rect[0], static_cast<double>(clientY) - rect[1], rect[2],
                        rect[3]);
}

EM_BOOL WebPlatform::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto& port = *static_cast<WebPlatform*>(self);
  // A locked pointer has no changing position, only movement. Either way this goes into the queue
  // before the button, so a press is taken at the point where it was made.
  if (poprange_web_pointer_locked() != 0) {
    port.MoveBy(e->movementX, e->movementY);
  } else {
    const DriverPoint at = PointerAt(e->clientX, e->clientY);
    port.queue_.Put(PortEvent{.kind = PortEvent::Kind::Point, .x = at.x, .y = at.y});
  }
  // The browser numbers left 0, middle 1 and right 2; the middle is ignored and right becomes 1. A
  // plain move also carries button 0, hence the checks of type below.
  if (e->button != 0 && e->button != 2) return false;
  const auto button = static_cast<uint8_t>(e->button == 2 ? 1 : 0);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    port.queue_.Put(PortEvent{.kind = PortEvent::Kind::Press, .button = button});
    return true;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) port.queue_.Put(PortEvent{.kind = PortEvent::Kind::Release, .button = button});
  return false;
}

EM_BOOL WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto& port = *static_cast<WebPlatform*>(self);
  const bool lifting = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
  int fingers = 0;
  const EmscriptenTouchPoint* first = nullptr;
  // At a lift the list still holds the fingers just raised, marked as changed, and they must not
  // count. Of two fingers with one lifted, the other gives the position and the value is 1; after
  // the last, the value is 0.
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (lifting && t.isChanged) continue;
    if (first == nullptr) first = &t;
    ++fingers;
  }
  const DriverPoint at = first != nullptr ? PointerAt(first->clientX, first->clientY) : DriverPoint{};
  port.queue_.Put(PortEvent{.kind = PortEvent::Kind::Fingers,
                            .x = at.x,
                            .y = at.y,
                            .button = static_cast<uint8_t>(poprange_web_touch_aim() != 0 ? 1 : 0),
                            .value = fingers});
  return true;  // no scrolling, no mouse events made up from the touch
}

void WebPlatform::MoveBy(long dx, long dy) {
  double rect[4];
  poprange_web_screen_rect(rect);
  // A picture with no size on the page would mean dividing by zero, so the movement is dropped.
  if (rect[2] <= 0 || rect[3] <= 0) return;
  // The picture's width spans kMouseMaxX + 1 units: 64 pixels over a picture 640 wide is a tenth
  // of that.
  const DriverPoint by = locked_.Add(dx * (kMouseMaxX + 1.0) / rect[2], dy * (kMouseMaxY + 1.0) / rect[3]);
  queue_.Put(PortEvent{.kind = PortEvent::Kind::Move, .x = by.x, .y = by.y});
}

void WebPlatform::TakeEvents(EventSink& sink) {
  queue_.Hand(sink);
  PadReading pad;
  pad_.Read(poprange_web_pad(pad.axes.data(), pad.buttons.data()) != 0 ? &pad : nullptr, sink);
  if (const bool hidden = poprange_web_hidden() != 0; hidden != hidden_) {
    hidden_ = hidden;
    sink.Take(PortEvent{.kind = hidden ? PortEvent::Kind::Hidden : PortEvent::Kind::Shown});
  }
  if (!stopped_ && poprange_web_stop_asked()) {
    stopped_ = true;
    sink.Take(PortEvent{.kind = PortEvent::Kind::Quit});
  }
}

void WebPlatform::Show(const Screen& screen) {
  const Picture& picture = screen.picture;
  const Notice& notice = screen.notice;
  // The page's hints name the device too, before the notice that may follow;
  // the page says each again only when it changes.
  poprange_web_device(static_cast<int>(screen.device));
  // Set before the returns below, so a screen without a picture still changes the notice and the
  // handling of keys.
  waiting_ = !notice.text.empty();
  poprange_web_notice(notice.text.data(), static_cast<int>(notice.text.size()), notice.typing ? 1 : 0);
  if (picture.pixels == nullptr || picture.palette == nullptr) return;
  // A picture with more pixels than rgba_ holds is skipped whole, its text too, as converting it
  // would write past the end.
  if (static_cast<std::size_t>(picture.width) * picture.height > rgba_.size()) return;
  colours_.Convert(picture, rgba_.data(), static_cast<std::size_t>(picture.width));
  poprange_web_show(rgba_.data(), picture.width, picture.height, screen.frame ? 1 : 0);
  poprange_web_text(picture.text.data(), static_cast<int>(picture.text.size()));
}

std::filesystem::path WebPlatform::UserFolder() {
  char folder[256];
  // On a zero answer the buffer is not read, since it may hold nothing, and the path is empty.
  return poprange_web_user_folder(folder, sizeof folder) ? std::filesystem::path(folder) : std::filesystem::path();
}

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform() { return std::make_unique<WebPlatform>(); }

}  // namespace poprange
