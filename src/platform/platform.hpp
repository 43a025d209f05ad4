// What a port provides: the whole contract between the game and a machine,
// only what that machine alone can do. Waiting, the press latch, a click as
// a key at a wait, holding the clock while out of sight, the notices, text
// shown no faster than it can be read, and the mouse driver's readings are
// the machine's (machine/), the same over every port; so is the loop that
// drives the run, each host's own few lines around Machine::Step.
#pragma once

#include <cstddef>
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
// machine, and leaves the game's own picture as it is. The words already
// name the device the player used last (device_words.hpp): the port draws
// them as they come.
struct Notice {
  std::string_view text;
  bool typing = false;  // the wait is for typed text: a port without keys opens its own
};

// What the player used last: the words, and a page's hints, name it.
enum class Device : uint8_t { MouseAndKeys, Touch, Pad };

// One thing a device did. Positions and motions are in the mouse driver's
// units over the picture (x 0..639, y 0..199): only the port knows where its
// picture is.
struct PortEvent {
  enum class Kind : uint8_t {
    Point,      // the pointer (a mouse, a finger) is at x, y
    Move,       // the pointer moved by x, y (one the system holds still)
    Press,      // button 0 (left, a finger) or 1 (right, a second finger) went down
    Release,    // and came up
    Fingers,    // value fingers are on the glass now, the first at x, y; button 1: a touchpad
    Key,        // a key, value its code (keyboard.hpp: its character, or kKeyOther);
                // button kTypedOnGlass: from a touch screen's own keyboard
    PadAxis,    // a pad's axis `button` stands at value (-32768..32767; triggers from 0)
    PadButton,  // a pad's button `button` went down (value 1) or up (0)
    PadGone,    // the pad was pulled out
    Hidden,     // the machine is out of sight (minimised, another tab)
    Shown,      // and in sight again
    Quit,       // the user closed the window, or the page asked the game to stop
  };
  Kind kind = Kind::Key;
  int16_t x = 0, y = 0;
  uint8_t button = 0;
  int value = 0;
};

inline constexpr uint8_t kTypedOnGlass = 1;

class EventSink {
 public:
  virtual void Take(const PortEvent& event) = 0;

 protected:
  ~EventSink() = default;
};

// What is on the screen: the picture, and the notice line over it.
struct Screen {
  Picture picture;
  bool frame = false;  // a game frame, not the text screen
  Notice notice;
  Device device = Device::MouseAndKeys;  // used last
};

// Mono samples from -1 to 1.
struct Sound {
  const float* samples = nullptr;
  std::size_t count = 0;
  int rate = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Microseconds of a steady clock that never goes back.
  virtual uint64_t Ticks() = 0;
  // Until tick, or until an event has come if that is sooner. A host that
  // its machine calls back (a page's animation frames) never sleeps.
  virtual void Sleep(uint64_t tick) = 0;
  // Seconds since local midnight, with their fraction, now; read once, as
  // the run starts, and carried on by the ticks.
  virtual double LocalSeconds() = 0;
  // Every event that came since the last call, in order; never waits.
  virtual void TakeEvents(EventSink& sink) = 0;
  // The screen as it stands, shown at once.
  virtual void Show(const Screen& screen) = 0;
  // One sound, or nothing where there is no sound.
  virtual void Play(const Sound& sound) = 0;
  // A folder the user may write (score tables, screenshots); empty if none.
  virtual std::filesystem::path UserFolder() = 0;
};

// A run whose readings are played back (a script, a recording) rather than
// read from the devices: the mouse driver's reading of each frame, each
// clock reading, the keys of each frame and of each wait.
class RecordedInput {
 public:
  virtual MouseReading Mouse() = 0;
  // Seconds since midnight, as the recording has them; a reading may move
  // the recording's clock on.
  virtual float Clock() = 0;
  // Start-up is over: the next clock reading is the game's start.
  virtual void PlayBegins() = 0;
  // A frame of play begins: the readings from here on are its own.
  virtual void FrameBegins() = 0;
  // The frame was shown: the keys pressed before its key poll go in.
  virtual void FrameShown(Keyboard& keys) = 0;
  // A wait's keys: Go once they are in, InputEnded when there are none left;
  // Go without keys is a moment passed (the wait asks again).
  virtual Flow WaitKeys(Keyboard& keys) = 0;
  // Takes at once up to `most` of the readings to come that will answer
  // what the last one did, as long as nothing else (a key, an end) can come
  // before or between them; how many it took. A journal knows its runs of
  // one reading.
  virtual uint64_t TakeRepeatedReadings(uint64_t /*most*/) { return 0; }
  // How many times faster than the viewer's clock the run's goes (a replay
  // sped up): a frame late by that many periods still keeps to the grid.
  virtual uint64_t Haste() { return 1; }

 protected:
  ~RecordedInput() = default;
};

}  // namespace poprange
