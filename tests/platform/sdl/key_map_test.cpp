// The window's key presses and typed text as the keyboard buffer sees them.
#include "platform/sdl/key_map.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace poprange::sdl {
namespace {

// SDL's own values for keys the map does not name, as SDL_keycode.h has them.
constexpr int32_t kTab = '\t', kDelete = 127, kUp = KeyFromScancode(82), kF1 = KeyFromScancode(58);
constexpr int32_t kKeypad1 = KeyFromScancode(89), kLeftShift = KeyFromScancode(225);
constexpr uint16_t kShift = 0x0001, kCtrl = 0x0040, kLeftAlt = 0x0100, kNumLock = 0x1000;

struct Event {
  int32_t sym = 0;  // a key press, or with text set the text it typed
  uint16_t modifiers = 0;
  const char* text = nullptr;
};
Event Down(int32_t sym, uint16_t modifiers = 0) { return {sym, modifiers, nullptr}; }
Event Typed(const char* text) { return {0, 0, text}; }

TEST(KeyTranslator, EveryKeyButAModifierReachesTheBuffer) {
  struct Case {
    const char* why;
    std::vector<Event> events;  // one batch, as one poll handles it
    std::vector<int> keys;
    std::vector<KeyMeaning> portActions = {};
  };
  const Case cases[] = {
      {"a letter comes as its text", {Down('a'), Typed("a")}, {'a'}},
      {"Shift alone is nothing", {Down(kLeftShift), Down('a', kShift), Typed("A")}, {'A'}},
      {"Enter, Escape, Backspace have codes of their own",
       {Down(kSdlkReturn), Down(kSdlkEscape), Down(kSdlkBackspace), Down(kSdlkKeypadEnter)},
       {kKeyEnter, kKeyEscape, kKeyBackspace, kKeyEnter}},
      {"the left and right arrows have codes of their own, for a replay",
       {Down(kSdlkLeft), Down(kSdlkRight), Down(kSdlkLeft, kShift)},
       {kKeyLeft, kKeyRight, kKeyLeft}},
      {"Tab, Up, F1, Delete: no character, still keys",
       {Down(kTab), Down(kUp), Down(kF1), Down(kDelete)},
       {kKeyOther, kKeyOther, kKeyOther, kKeyOther}},
      {"Ctrl+A types nothing", {Down(kSdlkLeftCtrl), Down('a', kCtrl)}, {kKeyOther}},
      {"a key that typed nothing keeps its place", {Down(kTab), Down('x'), Typed("x")}, {kKeyOther, 'x'}},
      {"keypad 1 with Num Lock types a 1", {Down(kKeypad1, kNumLock), Typed("1")}, {'1'}},
      {"keypad 1 without Num Lock types nothing", {Down(kKeypad1)}, {kKeyOther}},
      {"a character of the PC's beyond ASCII is the PC's byte", {Down(0xE9), Typed("\xC3\xA9")}, {kKeyPc + 0x82}},
      {"a character the PC has not says which", {Down(0xF8), Typed("\xC3\x98")}, {kKeyNotPc + 0xD8}},
      {"typed text of several characters, one key each",
       {Down('j'), Typed("J\xC3\xBC\xC2\xA7\xE2\x82\xAC")},
       {'J', kKeyPc + 0x81, kKeyPc + 0x15, kKeyNotPc + 0x20AC}},
      {"bytes that are no UTF-8 are keys all the same", {Down('x'), Typed("\xFF")}, {kKeyOther}},
      {"text with no key (an input method) types", {Typed("ab")}, {'a', 'b'}},
      {"lock keys and AltGr alone are nothing",
       {Down(kSdlkCapsLock), Down(kSdlkNumLock), Down(kSdlkScrollLock), Down(kSdlkAltGr), Down(kSdlkRightGui)},
       {}},
      {"F11, F12 and Alt+Enter are the window's own",
       {Down(kSdlkF11), Down(kSdlkF12), Down(kSdlkReturn, kLeftAlt)},
       {},
       {KeyMeaning::ToggleFullscreen, KeyMeaning::Screenshot, KeyMeaning::ToggleFullscreen}},
  };
  for (const Case& c : cases) {
    KeyTranslator translator;
    Keyboard keyboard;
    std::vector<KeyMeaning> actions;
    for (const Event& e : c.events) {
      if (e.text != nullptr) {
        translator.Text(e.text, keyboard);
        continue;
      }
      const KeyMeaning m = translator.KeyDown(e.sym, e.modifiers, keyboard);
      if (m == KeyMeaning::ToggleFullscreen || m == KeyMeaning::Screenshot) actions.push_back(m);
    }
    translator.Settle(keyboard);
    std::vector<int> keys;
    while (const auto key = keyboard.Take()) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys) << c.why;
    EXPECT_EQ(actions, c.portActions) << c.why;
    EXPECT_EQ(keyboard.Presses(), c.keys.size()) << c.why << ": every key counts once";
  }
}

}  // namespace
}  // namespace poprange::sdl
