// Every text a notice shows is drawn with the one font: a character the font
// has no glyph for comes out as '?' ("Replay 8??" once, for a times sign).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/line_input.hpp"
#include "machine/notices.hpp"
#include "platform/font.hpp"
#include "platform/pc_text.hpp"
#include "platform/watch/watch_platform.hpp"

namespace poprange {
namespace {

TEST(NoticeTexts, EveryCharacterOfEveryNoticeHasItsGlyph) {
  std::vector<std::string> texts;
  for (const Device device : {Device::MouseAndKeys, Device::Touch, Device::Pad}) {
    for (const NoticeWords& wait : {kWaitTimeUp, kWaitTimeUpPlace, kWaitName, kWaitEnd}) {
      texts.emplace_back(wait.For(device).text);
      texts.push_back(NoticeLeavingOut(wait.For(device).text));
    }
    for (int speed = -3; speed <= 3; ++speed) texts.push_back(WatchNotice(speed, false, device));
    texts.push_back(WatchNotice(0, true, device));
  }
  const auto& unknown = Glyph('?');
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The window draws each character as the PC's byte for it, '?' where the PC has none.
    const std::string drawn = Utf8ToPc(text, '\0');
    EXPECT_EQ(drawn.find('\0'), std::string::npos) << "a character the font has not";
    for (const char c : drawn) {
      if (c == '?') continue;
      EXPECT_NE(Glyph(static_cast<unsigned char>(c)), unknown) << (c & 0xFF);
    }
  }
}

}  // namespace
}  // namespace poprange
