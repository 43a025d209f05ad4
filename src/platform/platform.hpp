// What a port provides: the whole contract between the game and a machine.
// A port (sdl/, headless/, web/) is one folder that implements this class and
// nothing more; the display memory, text screen, keyboard buffer and mouse
// driver are shared components built on top of it (machine/machine.hpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/keyboard.hpp"
#include "platform/mouse_reading.hpp"
#include "platform/picture.hpp"

namespace poprange {

// Whether the program goes on. Input can end it from outside: a closed
// window, or a script with nothing left for a wait. The request comes back
// as this value from every wait and every frame, up to main().
enum class Flow : uint8_t {
  Go,
  Quit,        // the user closed the window: status 0
  InputEnded,  // a script had no key left for a wait: status 3
};

// What the program is waiting for, in a player's words ("Time's up: click or
// press a key"); no text while it waits for nothing. The port shows it in
// its own colours and font, never the sheet's, in whatever way suits its
// machine, and leaves the game's own picture as it is. The words name what
// the player used last: a notice carries them for each device, and the port
// picks.
enum class Device : uint8_t { MouseAndKeys, Touch, Pad };

struct Notice {
  std::string_view text;          // with a mouse and keyboard
  bool typing = false;            // the wait is for typed text: a port without keys opens its own
  std::string_view tap{}, pad{};  // on a touch screen, with a controller; empty: text

  std::string_view For(Device device) const {
    const std::string_view said = device == Device::Touch ? tap : device == Device::Pad ? pad : text;
    return said.empty() ? text : said;
  }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows one 320 x 200 game frame with its palette; never waits.
  virtual void PresentFrame(const Picture& frame) = 0;
  // Between frames: waits until the next frame is due (a port that holds
  // no pace returns at once).
  virtual void WaitFrame() {}
  // Shows the text screen as it stands; may hold it back a moment to keep up.
  virtual void ShowText(const Picture& screen) = 0;
  // Moves input that has arrived into keys; never waits.
  virtual Flow PollInput(Keyboard& keys) = 0;
  // Blocks until input may have arrived, then moves it into keys. A left
  // click or a tap during it is a key without a character (kKeyOther).
  virtual Flow WaitInput(Keyboard& keys) = 0;
  // The pointer now in the mouse driver's units (x 0..639, y 0..199); a
  // button pressed since the last reading counts as down.
  virtual MouseReading ReadPointer() = 0;
  // Seconds since local midnight with their fraction. Takes no input and
  // shows nothing.
  virtual float Clock() = 0;
  // Takes at once up to `most` of the readings to come that will answer
  // what the last one did, as long as nothing else (a key, an end) can come
  // before or between them; how many it took. A journal knows its runs of
  // one reading; a real clock never repeats on purpose.
  virtual uint64_t TakeRepeatedReadings(uint64_t /*most*/) { return 0; }
  // One short sound, or nothing where there is no sound.
  virtual void Beep() = 0;
  // A folder the user may write (score tables, screenshots); empty if none.
  virtual std::filesystem::path UserFolder() = 0;
  // From now until the next notice.
  virtual void ShowNotice(const Notice& notice) = 0;
  // Start-up is over: the next clock reading is the game's start time.
  virtual void BeginPlay() {}
  // A frame of play begins; the readings until the next are this frame's.
  virtual void BeginFrame() {}
};

}  // namespace poprange
