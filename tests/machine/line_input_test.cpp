#include "machine/line_input.hpp"
#include "machine/host.hpp"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

// An empty string and no value are different answers: the first is a valid empty item, the second
// refuses the line.
TEST(LineItem, TakesOneItemOrRefusesTheLine) {
  struct Case {
    const char* line;
    std::optional<std::string> item;
    const char* why;
  };
  const Case cases[] = {
      {"", "", "Enter alone gives an empty item"},
      {"   ", "", "blanks alone are nothing"},
      {"  Bob  ", "Bob", "blanks around the text go"},
      {"Bob Smith", "Bob Smith", "blanks inside stay"},
      {"Bob \"Ace\" Smith", "Bob \"Ace\" Smith", "quotes after the start are plain text"},
      {"\"Smith, J\"", "Smith, J", "a comma inside quotes is text"},
      {" \"  padded \"  ", "  padded ", "inside quotes blanks are kept; after them skipped"},
      {"\"open", "open", "a missing closing quote runs to the line's end"},
      {"\"\"", "", "empty quotes"},
      {"a,b", std::nullopt, "two items"},
      {"a,", std::nullopt, "a trailing comma starts a second item"},
      {",a", std::nullopt, "an empty first item then a second"},
      {"\"a\" b", std::nullopt, "text after the closing quote"},
      {"\"a\",b", std::nullopt, "a second item after a quoted one"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineItem(c.line), c.item) << c.why << ": [" << c.line << "]";
}

TEST(InputItem, AsksAgainUntilTheLineHoldsOneItem) {
  HeadlessPlatform port;
  Machine platform{port};
  port.AddThenText("a,b\r\"a,b\" c\rab\r");
  std::string item;
  EXPECT_EQ(RunToEnd(platform, InputItem(platform, "Name?", 25, item)), Flow::Go);
  EXPECT_EQ(item, "ab");
  EXPECT_EQ(platform.text.Row(1), "Name?a,b");
  EXPECT_EQ(platform.text.Row(2), kAskAgain);
  EXPECT_EQ(platform.text.Row(3), "Name?\"a,b\" c");
  EXPECT_EQ(platform.text.Row(4), kAskAgain);
  EXPECT_EQ(platform.text.Row(5), "Name?ab");
  EXPECT_EQ(platform.text.CursorRow(), 6);
}

// Names are the PC's bytes: a character it holds is typed as its byte and
// drawn with its glyph; one it has not is left out, and the notice says so
// until the next key.
TEST(ReadLine, TypesThePcsBytesAndSaysWhenACharacterIsLeftOut) {
  HeadlessPlatform port;
  Machine machine{port};
  // J, u with a diaeresis, O with a stroke, r, Enter.
  port.AddThenKeys({'J', kKeyPc + 0x81, kKeyNotPc + 0xD8, 'r', kKeyEnter});
  std::string line;
  EXPECT_EQ(RunToEnd(machine, ReadLine(machine, "Name?", 25, line, NoticeWords{"Type it", true})), Flow::Go);
  EXPECT_EQ(line, "J\x81r");
  EXPECT_EQ(machine.text.Row(1), "Name?J\x81r");
  EXPECT_EQ(port.Notices(), (std::vector<std::string>{"typing: " + NoticeLeavingOut("Type it"), "typing: Type it"}));
}

}  // namespace
}  // namespace poprange
