// The window's key presses and typed text as the keyboard buffer sees them.
#include "platform/sdl/key_map.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace poprange::sdl {
namespace {

// Feeds short runs of key presses and typed text through a KeyTranslator and compares what lands
// in the Keyboard with the expected keys. A press and the text it types arrive as separate events,
// so the translator has to join them into one key, and still give a key for a press that typed
// nothing. Settle ends each batch before the buffer is emptied. The window's own keys come back as
// a KeyMeaning instead and must leave no key behind.
struct Event {
  int32_t sym = 0;  // a key press, or with text set the text it typed
  uint16_t modifiers = 0;
  // Null marks a key press; the loop below tells the two kinds of event apart by this alone.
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
  // The text decides the character, not the key: key 0xF8 with the bytes C3 98 is U+00D8, hence
  // kKeyNotPc + 0xD8. One text may also give several keys, in its own order.
  const Case cases[] = {
      {"a letter comes as its text", {Down('a'), Typed("a")}, {'a'}},
      {"Shift alone is nothing", {Down(SDLK_LSHIFT), Down('a', KMOD_LSHIFT), Typed("A")}, {'A'}},
      {"Enter, Escape, Backspace have codes of their own",
       {Down(SDLK_RETURN), Down(SDLK_ESCAPE), Down(SDLK_BACKSPACE), Down(SDLK_KP_ENTER)},
       {kKeyEnter, kKeyEscape, kKeyBackspace, kKeyEnter}},
      {"the left and right arrows have codes of their own, for a replay",
       {Down(SDLK_LEFT), Down(SDLK_RIGHT), Down(SDLK_LEFT, KMOD_LSHIFT)},
       {kKeyLeft, kKeyRight, kKeyLeft}},
      {"Tab, Up, F1, Delete: no character, still keys",
       {Down(SDLK_TAB), Down(SDLK_UP), Down(SDLK_F1), Down(SDLK_DELETE)},
       {kKeyOther, kKeyOther, kKeyOther, kKeyOther}},
      {"Ctrl+A types nothing", {Down(SDLK_LCTRL), Down('a', KMOD_LCTRL)}, {kKeyOther}},
      {"a key that typed nothing keeps its place", {Down(SDLK_TAB), Down('x'), Typed("x")}, {kKeyOther, 'x'}},
      {"keypad 1 with Num Lock types a 1", {Down(SDLK_KP_1, KMOD_NUM), Typed("1")}, {'1'}},
      {"keypad 1 without Num Lock types nothing", {Down(SDLK_KP_1)}, {kKeyOther}},
      {"a character of the PC's beyond ASCII is the PC's byte", {Down(0xE9), Typed("\xC3\xA9")}, {kKeyPc + 0x82}},
      {"a character the PC has not says which", {Down(0xF8), Typed("\xC3\x98")}, {kKeyNotPc + 0xD8}},
      {"typed text of several characters, one key each",
       {Down('j'), Typed("J\xC3\xBC\xC2\xA7\xE2\x82\xAC")},
       {'J', kKeyPc + 0x81, kKeyPc + 0x15, kKeyNotPc + 0x20AC}},
      {"bytes that are no UTF-8 are keys all the same", {Down('x'), Typed("\xFF")}, {kKeyOther}},
      {"text with no key (an input method) types", {Typed("ab")}, {'a', 'b'}},
      {"lock keys and AltGr alone are nothing",
       {Down(SDLK_CAPSLOCK), Down(SDLK_NUMLOCKCLEAR), Down(SDLK_SCROLLLOCK), Down(SDLK_MODE), Down(SDLK_RGUI)},
       {}},
      {"F11, F12 and Alt+Enter are the window's own",
       {Down(SDLK_F11), Down(SDLK_F12), Down(SDLK_RETURN, KMOD_LALT)},
       {},
       {KeyMeaning::ToggleFullscreen, KeyMeaning::Screenshot, KeyMeaning::ToggleFullscreen}},
  };
  for (const Case& c : cases) {
    // New for each case, so a press still waiting for its text cannot leak into the next one.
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
    // Must follow the last event and precede Take, so that a final press with no text is settled
    // as kKeyOther before the keys are read.
    translator.Settle(keyboard);
    std::vector<int> keys;
    while (const auto key = keyboard.Take()) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys) << c.why;
    EXPECT_EQ(actions, c.portActions) << c.why;
    // A press and its text together count as one, a text of four characters as four, and F11, F12
    // or Alt+Enter as none.
    EXPECT_EQ(keyboard.Presses(), c.keys.size()) << c.why << ": every key counts once";
  }
}

}  // namespace
}  // namespace poprange::sdl
