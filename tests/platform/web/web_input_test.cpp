// The page's input in the game's terms.
#include "platform/web/web_input.hpp"

#include <gtest/gtest.h>

#include "platform/keyboard.hpp"

namespace poprange::web {
namespace {

TEST(WebKeys, TheGameGetsItsKeysAndNotTheBrowsers) {
  struct Case {
    const char* key;
    bool ctrlOrMeta;
    std::optional<int> code;
  };
  const Case cases[] = {
      {"a", false, 'a'},
      {"Z", false, 'Z'},
      {" ", false, ' '},
      {"~", false, '~'},
      {"Escape", false, kKeyEscape},
      {"Enter", false, kKeyEnter},
      {"Backspace", false, kKeyBackspace},
      {"Tab", false, std::nullopt},  // moves between the page's controls
      {"ArrowUp", false, kKeyOther},
      {"ArrowLeft", false, kKeyLeft},  // the arrows that steer a replay
      {"ArrowRight", false, kKeyRight},
      {"F1", false, std::nullopt},
      {"F5", false, std::nullopt},            // reloads the page
      {"\xC3\xA9", false, kKeyPc + 0x82},     // é: the PC's byte for it
      {"\xC3\x98", false, kKeyNotPc + 0xD8},  // Ø: a character the PC has not
      {"Shift", false, std::nullopt},
      {"Control", false, std::nullopt},
      {"Dead", false, std::nullopt},
      {"F11", false, std::nullopt},  // the browser's full screen
      {"F12", false, std::nullopt},  // its tools
      {"r", true, std::nullopt},     // Ctrl+R reloads the page, not a key of the game
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCode(c.key, c.ctrlOrMeta), c.code) << "key \"" << c.key << "\"";
  EXPECT_EQ(KeyCode("ArrowLeft", false, true), std::nullopt) << "Alt+Left goes back a page";
  EXPECT_EQ(KeyCode("@", false, true), '@') << "a character typed with Alt is still the character";
}

TEST(WebKeys, DuringPlayTheBrowserKeepsTheKeysTheGameDoesNotUse) {
  EXPECT_TRUE(TakenFromBrowser(kKeyEscape, false));
  EXPECT_TRUE(TakenFromBrowser(kKeyRight, false)) << "a replay's speed";
  EXPECT_FALSE(TakenFromBrowser(' ', false));
  EXPECT_FALSE(TakenFromBrowser('a', false));
  EXPECT_TRUE(TakenFromBrowser(' ', true)) << "at a wait every key is the game's";
  EXPECT_TRUE(TakenFromBrowser(kKeyBackspace, true)) << "the name entry's, not the browser's back";
}

}  // namespace
}  // namespace poprange::web
