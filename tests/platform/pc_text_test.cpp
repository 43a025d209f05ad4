#include "platform/pc_text.hpp"

#include <gtest/gtest.h>

#include <set>

namespace poprange {
namespace {

TEST(PcText, TheNamesOfThePcComeOutInUtf8AsItsScreenShowedThem) {
  const struct {
    std::string pc;
    std::string utf8;
  } cases[] = {
      {"XXXXXXXX", "XXXXXXXX"},
      {"Jos\x82", "Jos\xC3\xA9"},  // é
      {"M\x81ller",
       "M\xC3\xBC"
       "ller"},                                                  // ü
      {"\x9E", "\xE2\x82\xA7"},                                  // ₧, three bytes
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
      {"\x01\x7F", "\xE2\x98\xBA\xE2\x8C\x82"},                  // the smiling face and the house
      {"\xFF", "\xC2\xA0"},                                      // the PC's blank that is not a blank
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(PcToUtf8(c.pc), c.utf8) << c.utf8;
}

TEST(PcText, EachByteShowsOneCharacterThatLeadsBackToIt) {
  std::set<char32_t> seen;
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t c = PcCharacter(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
    EXPECT_EQ(PcByteOf(c), b) << "byte " << b;
  }
  EXPECT_EQ(PcByteOf(U'\u20AC'), std::nullopt) << "the euro came after the PC";
}

TEST(PcText, OnlyWellFormedUtf8CountsAsASequence) {
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"a", 1},
      {"\xC3\xA9", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x8E\xAF", 4},
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the last
      {"", 0},
      {"\x80", 0},
      {"\xE9", 0},
      {"\xC3", 0},
      {"\xC0\xAF", 0},
      {"\xE0\x80\xAF", 0},      // overlong slashes
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xE2\x82", 0},
      {"\xE2\x82x", 0},
      {"\xF8\x88\x80\x80\x80", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8SequenceLength(c.text), c.length) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace poprange

namespace poprange {
namespace {

TEST(PcText, Utf8ComesBackAsThePcsBytesAndWhatItHasNotAsTheMarkGiven) {
  const struct {
    std::string utf8, pc;
  } cases[] = {
      {"J\xC3\xBCrgen", "J\x81rgen"},                            // u with diaeresis
      {"\xC3\x98rsted", "?rsted"},                               // O with a stroke: not the PC's
      {"\xC2\xA3 5 \xC2\xB1 \xE2\x96\x91", "\x9C 5 \xF1 \xB0"},  // pound, plus-minus, a shade
      {"\xC2\xA7\xC2\xB6", "\x15\x14"},                          // section and pilcrow, among the controls
      {"\xE2\x80\x94 \xF0\x9F\x98\x80 \xFF", "? ? ?"},           // a dash, an emoji, no UTF-8 at all
      {"\xC3\x9F\xC3\xB1\xC3\x89", "\xE1\xA4\x90"},              // sharp s, n with tilde, E acute
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToPc(c.utf8, '?'), c.pc) << c.utf8;
  for (int b = 1; b < 256; ++b) {
    std::string utf8;
    AppendUtf8(utf8, PcCharacter(static_cast<uint8_t>(b)));
    EXPECT_EQ(Utf8ToPc(utf8, '?'), std::string(1, static_cast<char>(b))) << "byte " << b;
  }
}

}  // namespace
}  // namespace poprange
