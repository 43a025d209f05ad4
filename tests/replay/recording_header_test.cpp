#include "replay/recording_header.hpp"
#include "poprange/version.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace poprange {
namespace {

const Sha256Digest kSheet = Sha256Of("the sheet");
const std::string kSheetHex = Sha256Hex(kSheet);

TEST(RecordingHeader, TheLinesWrittenReadBackAmongTheScript) {
  RecordingHeader header;
  header.version = POPRANGE_VERSION;  // the game's own version must be one a line can state
  header.sheet = kSheet;
  const std::string lines = FormatHeaderLines(header);
  EXPECT_EQ(lines, "version " POPRANGE_VERSION "\nsheet " + kSheetHex + "\n");
  EXPECT_EQ(FormatHeaderLines(RecordingHeader{}), "");

  const HeaderParse parse = ReadRecordingHeader("# poprange 1.0.0 game\r\n" + lines + "seed 7\nat 0 mouse 1 2\n");
  EXPECT_EQ(parse.message, "");
  EXPECT_EQ(parse.header.version, header.version);
  EXPECT_EQ(parse.header.sheet, header.sheet);
}

TEST(RecordingHeader, RecordingsWithoutTheLinesStateNothing) {
  const auto golden = std::filesystem::path(POPRANGE_SOURCE_DIR) / "tests" / "system" / "replay" / "golden";
  for (const char* name : {"busy.txt", "missed.txt", "place.txt"}) {
    const std::string script = testing::ReadText(golden / name);
    ASSERT_FALSE(script.empty()) << name;
    const HeaderParse parse = ReadRecordingHeader(script);
    EXPECT_EQ(parse.errorLine, 0) << name << ": " << parse.message;
    EXPECT_FALSE(parse.header.version) << name;
    EXPECT_FALSE(parse.header.sheet) << name;
    EXPECT_EQ(SheetMismatch(parse.header, kSheet), "") << name << ": nothing to check against";
  }
}

TEST(RecordingHeader, EachLineIsReadOrRefusedOrLeftToTheScript) {
  using Kind = HeaderLineResult::Kind;
  std::string upper = kSheetHex;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  struct Case {
    std::string line;
    Kind kind;
    std::string version = {};  // what a version line that is read states
  };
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
      {"seed 5", Kind::Other},
      {"versions 1.0.0", Kind::Other},
      {"at 0 key v", Kind::Other},
  };
  for (const Case& c : cases) {
    RecordingHeader header;
    const HeaderLineResult r = ParseHeaderLine(c.line, header);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.message.empty(), c.kind != Kind::Bad) << c.line;
    if (c.kind != Kind::Read) continue;
    if (c.version.empty()) {
      EXPECT_EQ(header.sheet, kSheet) << c.line;
    } else {
      EXPECT_EQ(header.version, c.version) << c.line;
    }
  }
}

TEST(RecordingHeader, ALineStatedTwiceIsRefusedWithItsLineNumber) {
  const HeaderParse version = ReadRecordingHeader("version 1.0.0\n\n# a comment\nversion 1.0.0\n");
  EXPECT_EQ(version.errorLine, 4);
  EXPECT_EQ(version.message, "the version is stated twice");
  const HeaderParse sheet = ReadRecordingHeader("sheet " + kSheetHex + "\nseed 1\nsheet " + kSheetHex + "\n");
  EXPECT_EQ(sheet.errorLine, 3);
  EXPECT_EQ(sheet.message, "the sheet is stated twice");
}

TEST(RecordingHeader, AnotherSheetIsNamedWithBothDigests) {
  RecordingHeader header;
  header.sheet = kSheet;
  EXPECT_EQ(SheetMismatch(header, kSheet), "");
  const std::string other = Sha256Hex(Sha256Of("another sheet"));
  const std::string message = SheetMismatch(header, Sha256Of("another sheet"));
  EXPECT_NE(message.find("another sheet (SHA-256 " + kSheetHex + ")"), std::string::npos) << message;
  EXPECT_NE(message.find(other), std::string::npos) << message;
}

}  // namespace
}  // namespace poprange
