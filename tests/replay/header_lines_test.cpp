/*
 * Checks the lines at the head of a recording that state facts about it, such as its version,
 * theme, sheet digest, seed token and score table. One filled header is written as lines, read
 * back inside a whole script, and written again, so writing and reading must agree byte for byte.
 * Other tests read recordings that have no such lines, feed single lines to ParseHeaderLine to see
 * each read, refused or left to the script, and check that errors across several lines name the
 * right line. The digest constants are shared by all of these.
 */
#include "script/script_header.hpp"

#include <gtest/gtest.h>

#include "poprange/version.hpp"
#include "replay/recording_header.hpp"
#include "script/script.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

// The text hashed does not matter. The tests need one digest in two forms: raw to compare with a
// parsed field, and hex to build lines.
const Sha256Digest kSheet = Sha256Of("the sheet");
const std::string kSheetHex = Sha256Hex(kSheet);

RecordingHeader FullHeader() {
  RecordingHeader header;
  header.version = POPRANGE_VERSION;  // the game's own version must be one a line can state
  header.theme = "DARK WOOD";
  header.played = "2026-12-20T14:05:09";
  header.sheet = kSheet;
  header.seedToken = "7.1798000000." + kSheetHex;
  // A table must have ten rows or the script is refused. Scores run 900, 800 and so on down to 100
  // for row 8; row 9 is replaced below.
  for (int i = 0; i < 10; ++i) header.table.push_back({static_cast<int16_t>(900 - 100 * i), "P" + std::to_string(i)});
  // Names keep their blanks, commas and quotes, as the table file does.
  header.table[3].name = " A, \"B\" ";
  // The lowest score an int16_t holds, so that the sign and the end of the range make the trip
  // too.
  header.table[9] = {-32768, ""};
  return header;
}

TEST(RecordingHeader, TheLinesWrittenReadBackAmongTheScript) {
  const RecordingHeader header = FullHeader();
  const std::string lines = FormatHeaderLines(header);
  // Everything before the first "table" is compared as one text, which fixes the order of the
  // lines. None of the values before it may contain that word.
  EXPECT_EQ(lines.substr(0, lines.find("table")), "version " POPRANGE_VERSION
                                                  "\ntheme DARK WOOD\nplayed 2026-12-20T14:05:09\nsheet " +
                                                      kSheetHex + "\ntoken 7.1798000000." + kSheetHex + "\n");
  EXPECT_NE(lines.find("\ntable 900 \"P0\"\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\ntable -32768 \"\"\n"), std::string::npos) << lines;
  EXPECT_EQ(FormatHeaderLines(RecordingHeader{}), "");

  // The first line ends in CR LF and the rest in LF, so both must be taken within one text.
  const ScriptParse parse = ParseScript("# poprange 1.0.0 game\r\n" + lines + "seed 7\nat 0 mouse 1 2\n");
  ASSERT_FALSE(parse.error) << parse.error->message;
  const RecordingHeader& back = parse.script.header;
  EXPECT_EQ(back.version, header.version);
  EXPECT_EQ(back.theme, header.theme);
  EXPECT_EQ(back.played, header.played);
  EXPECT_EQ(back.sheet, header.sheet);
  EXPECT_EQ(back.seedToken, header.seedToken);
  EXPECT_EQ(back.table, header.table);
  EXPECT_EQ(parse.script.seed, 7u);
  EXPECT_EQ(FormatScript(parse.script).substr(0, lines.size()), lines) << "the header comes first";
}

TEST(RecordingHeader, RecordingsWithoutTheLinesStateNothing) {
  const auto golden = testing::GoldenDir();
  for (const char* name : {"busy.txt", "missed.txt", "place.txt"}) {
    const std::string script = testing::ReadText(golden / name);
    // An empty text would state nothing either, and the checks below would prove nothing about the
    // recording.
    ASSERT_FALSE(script.empty()) << name;
    const ScriptParse parse = ParseScript(script);
    ASSERT_FALSE(parse.error) << name << ": " << parse.error->message;
    const RecordingHeader& header = parse.script.header;
    EXPECT_FALSE(header.version || header.theme || header.played || header.sheet || header.seedToken) << name;
    EXPECT_TRUE(header.table.empty()) << name;
    EXPECT_FALSE(parse.script.end) << name;
    EXPECT_TRUE(parse.script.checks.empty()) << name;
    EXPECT_EQ(SheetMismatch(header, kSheet, "gfx/GOLD.bmp"), "") << name << ": nothing to check against";
  }
}

TEST(RecordingHeader, EachLineIsReadOrRefusedOrLeftToTheScript) {
  using Kind = HeaderLineResult::Kind;
  // Only the letters a to f move, so 'c' becomes 'C' and digits stay. The digest read from this
  // form must still equal kSheet.
  std::string upper = kSheetHex;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  struct Case {
    std::string line;
    Kind kind;
    std::string version = {};  // what a version line that is read states
  };
  // Limits are tried from both sides: a theme of 200 characters is read and one of 201 refused, a
  // token of 120 read and one of 121 refused. The "sha256:" line keeps the right length, 7 + 57 =
  // 64 characters, so only its characters can be what is wrong. "versions" shows that a keyword
  // must match as a whole word.
  const Case cases[] = {
      {"version 1.0.0", Kind::Read, "1.0.0"},
      {"version \t 1.1.0-rc.1+b2", Kind::Read, "1.1.0-rc.1+b2"},
      {"version", Kind::Bad},
      {"version 1.0.0 extra", Kind::Bad},
      {"version 1,0", Kind::Bad},
      {"version " + std::string(41, '1'), Kind::Bad},
      {"sheet " + kSheetHex, Kind::Read},
      {"sheet " + upper, Kind::Read},
      {"sheet", Kind::Bad},
      {"sheet " + kSheetHex.substr(1), Kind::Bad},
      {"sheet " + kSheetHex + " x", Kind::Bad},
      {"sheet sha256:" + kSheetHex.substr(7), Kind::Bad},
      {"theme RANGE", Kind::Read},
      {"theme", Kind::Bad},
      {"theme " + std::string(200, 'Q'), Kind::Read},
      {"theme " + std::string(201, 'Q'), Kind::Bad},
      {"theme ..", Kind::Bad},
      {"theme .", Kind::Bad},
      {"theme ...", Kind::Read},
      {"theme A\x01"
       "B",
       Kind::Bad},
      {"played 2026-12-20T14:05:09", Kind::Read},
      {"played 2026-12-20 14:05:09", Kind::Bad},
      {"played 2026-12-20T14:05", Kind::Bad},
      {"table 50 \"ALICE\"", Kind::Read},
      {"table -1 \"\"", Kind::Read},
      {"table 50 ALICE", Kind::Bad},
      {"table 32768 \"A\"", Kind::Bad},
      {"table \"A\"", Kind::Bad},
      {"table 5 \"A\tB\"", Kind::Bad},
      {"token 7.1798000000." + kSheetHex, Kind::Read},
      {"token " + std::string(120, '9'), Kind::Read},
      {"token " + std::string(121, '9'), Kind::Bad},
      {"token", Kind::Bad},
      {"token 7.1 extra", Kind::Bad},
      {"token 7.1<script>", Kind::Bad},
      {"seed 5", Kind::Other},
      {"versions 1.0.0", Kind::Other},
      {"at 0 key v", Kind::Other},
  };
  for (const Case& c : cases) {
    // A fresh header for each line, so a value found in it can only have come from that line.
    RecordingHeader header;
    const HeaderLineResult r = ParseHeaderLine(c.line, header);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.message.empty(), c.kind != Kind::Bad) << c.line;
    if (c.kind != Kind::Read) continue;
    // Only version and sheet lines have their values compared here; the other lines that are read
    // are checked by kind alone.
    if (!c.version.empty()) {
      EXPECT_EQ(header.version, c.version) << c.line;
    } else if (c.line.rfind("sheet", 0) == 0) {
      EXPECT_EQ(header.sheet, kSheet) << c.line;
    }
  }
}

TEST(RecordingHeader, ALineStatedTwiceOrATableNotOfTenIsRefusedWithItsLineNumber) {
  const struct {
    std::string script;
    // Blank and comment lines count. A repeated line is reported where it comes the second time; a
    // table that is too short, at its last row, not at the line after it.
    int line;
    std::string message;
  } cases[] = {
      {"version 1.0.0\n\n# a comment\nversion 1.0.0\n", 4, "the version is stated twice"},
      {"sheet " + kSheetHex + "\nseed 1\nsheet " + kSheetHex + "\n", 3, "the sheet is stated twice"},
      {"theme A\ntheme A\n", 2, "the theme is stated twice"},
      {"token 1.2.ab\ntoken 1.2.ab\n", 2, "the seed's token is stated twice"},
      {"played 2026-12-20T14:05:09\nplayed 2026-12-20T14:05:09\n", 2, "the time played is stated twice"},
      {"table 1 \"A\"\ntable 1 \"B\"\nseed 3\n", 2, "the table has 2 rows; a table has ten"},
      {std::string("seed 1\n") +
           [] {
             std::string rows;
             for (int i = 0; i < 11; ++i) rows += "table 1 \"A\"\n";
             return rows;
           }(),
       12, "the table has more than ten rows"},
  };
  for (const auto& c : cases) {
    const ScriptParse parse = ParseScript(c.script);
    // Ends the test here when there is no error, because the next checks look inside it.
    ASSERT_TRUE(parse.error) << c.script;
    EXPECT_EQ(parse.error->line, c.line) << c.script;
    EXPECT_EQ(parse.error->message, c.message) << c.script;
  }
}

}  // namespace
}  // namespace poprange
