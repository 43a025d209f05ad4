// Files a player brings from the old game: tables it wrote and sheets it
// played, through the real binary, as the old game read them.
#include <gtest/gtest.h>

#include <cstring>

#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ChildEnd;
using testing::ReadText;

// A table is ten such entries: a name line and a score line each, ended by CR LF, which gives the
// 20 fields the reader wants.
const std::string kDefaultEntry = "XXXXXXXX\r\n 0 \r\n";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

using testing::WriteBytes;

// A data folder for theme T; the game ends at once, or plays a short game of
// score 0 through to the table when it is to be saved.
struct OldFolder {
  // Gives each test or case its own folder by name. The caller must put a sheet for T in it before
  // calling Play.
  explicit OldFolder(const std::string& name) : dir(testing::ScratchDir("old_files/" + name)) {}
  fs::path Table() const { return dir / "high" / "T.dat"; }
  ChildEnd Play(const std::string& script, const std::vector<std::string>& more = {}) const {
    WriteBytes(dir / "script.txt", script);
    std::vector<std::string> argv = {POPRANGE_EXE, "--headless", "--script", (dir / "script.txt").string(),
                                     "--data",     dir.string()};
    // The extra options go in ahead of the theme name, which stays last on the command line.
    argv.insert(argv.end(), more.begin(), more.end());
    argv.push_back("T");
    return testing::RunToEnd(argv, {.dir = dir.string()});
  }
  fs::path dir;
};

TEST(OldFiles, ATableReadOutOfStepPlaysAndIsSavedInStep) {
  OldFolder game("table_out_of_step");
  testing::WriteTestSheet(game.dir, "T");
  // The comma splits the first line in two, so every later field slips by one: SMITH, J, 60,
  // XXXXXXXX, 0, XXXXXXXX and so on. Taken in pairs, the first entry is SMITH with score J, the
  // second 60 with score XXXXXXXX, and the other eight are 0 with score XXXXXXXX. A score that is
  // no number counts as 0, and the 21st field is left over.
  WriteBytes(game.Table(), "SMITH, J\r\n 60 \r\n" + Repeat(kDefaultEntry, 9));
  const ChildEnd end = game.Play("clock 36000.5\nstep 1\nthen key enter\nthen key space\n");
  ASSERT_EQ(end.exitStatus, 0) << end.err;
  // Names from score lines and scores from name lines, as the old game read it.
  EXPECT_EQ(ReadText(game.Table()), "SMITH\r\n 0 \r\n60\r\n 0 \r\n" + Repeat("0\r\n 0 \r\n", 8));
}

TEST(OldFiles, OnlyTablesTheOldGameCouldNotReadEitherAreRefused) {
  // The first case has 3 fields from its opening two lines and 16 from eight default entries, 19
  // in 18 lines. In the last case the explicit length 9 keeps the NUL byte, at which the string
  // would otherwise end.
  const struct {
    const char* name;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"nineteen_fields", "SMITH, J\r\n 60 \r\n" + Repeat(kDefaultEntry, 8),
       "it ends after line 18, holding only 19 of the 20 names and scores"},
      {"score_too_big", "A\r\n 32768 \r\n" + Repeat(kDefaultEntry, 9), "line 2 holds a score outside -32768 to 32767"},
      {"no_text", std::string("A\r\n 1\0 \r\n", 9) + Repeat(kDefaultEntry, 9), "line 2 holds a byte that is not text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OldFolder game(std::string("table_") + c.name);
    testing::WriteTestSheet(game.dir, "T");
    WriteBytes(game.Table(), c.bytes);
    const ChildEnd end = game.Play("then key enter\nthen key space\n");
    EXPECT_EQ(end.exitStatus, 1) << end.err;
    EXPECT_NE(end.err.find("The file " + game.Table().string() + " cannot be read: " + c.problem + "."),
              std::string::npos)
        << end.err;
    // A refused table must stay on disk byte for byte, so the player's scores are not overwritten.
    EXPECT_EQ(ReadText(game.Table()), c.bytes);
  }
}

// Overwrites four bytes in place, lowest first as BMP headers store them: 0x7fffffff becomes ff ff
// ff 7f. The string never grows, so at + 3 must lie inside it.
void Put32(std::string& file, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
void Put16(std::string& file, std::size_t at, uint16_t v) {
  file[at] = static_cast<char>(v);
  file[at + 1] = static_cast<char>(v >> 8);
}

TEST(OldFiles, SheetHeaderFieldsTheOldGameNeverReadChangeNothing) {
  const std::string sheet = ReadText(fs::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp");
  ASSERT_EQ(sheet.size(), 65078u);
  // The first frame drawn, as a picture.
  auto firstFrame = [](const std::string& label, const std::string& bytes) {
    OldFolder game("sheet_" + label);
    WriteBytes(game.dir / "gfx" / "T.bmp", bytes);
    const fs::path shot = game.dir / "first.png";
    // The fixed seed makes runs comparable, and Escape at 0 ends the game straight away.
    const ChildEnd end = game.Play("seed 1\nat 0 key esc\n", {"--screenshot", shot.string()});
    EXPECT_EQ(end.exitStatus, 0) << label << ": " << end.err;
    return ReadText(shot);
  };
  const std::string expected = firstFrame("as_shipped", sheet);
  // Without a picture here, the comparisons below could pass by matching empty with empty.
  ASSERT_FALSE(expected.empty());

  const struct {
    const char* name;
    std::function<void(std::string&)> patch;
  } cases[] = {
      {"file_size_too_big", [](std::string& f) { Put32(f, 2, 0x7fffffff); }},
      {"file_size_too_small", [](std::string& f) { Put32(f, 2, 54); }},
      {"image_size_too_big", [](std::string& f) { Put32(f, 34, 999999); }},
      {"no_planes", [](std::string& f) { Put16(f, 26, 0); }},
      {"many_planes", [](std::string& f) { Put16(f, 26, 30000); }},
      {"odd_resolution", [](std::string& f) { Put32(f, 38, 30000000), Put32(f, 42, 3); }},
      {"sixteen_colours_used", [](std::string& f) { Put32(f, 46, 16); }},
      {"too_many_colours_used", [](std::string& f) { Put32(f, 46, 300); }},
      {"pixels_at_54", [](std::string& f) { Put32(f, 10, 54); }},
      {"pixels_at_0", [](std::string& f) { Put32(f, 10, 0); }},
      {"pixels_past_the_end", [](std::string& f) { Put32(f, 10, 70000); }},
      {"pixels_at_54_sixteen_colours", [](std::string& f) { Put32(f, 10, 54), Put32(f, 46, 16); }},
      {"every_field_lies",
       [](std::string& f) {
         // 118 is 54 header bytes plus 16 palette entries of 4 bytes, where pixels would start if
         // the sheet really had the 16 colours claimed at offset 46.
         Put32(f, 2, 1), Put32(f, 10, 118), Put16(f, 26, 0), Put32(f, 34, 1), Put32(f, 38, 1), Put32(f, 42, 9999999);
         Put32(f, 46, 16), Put32(f, 50, 999);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case patches a fresh copy, so changes do not add up from one case to the next.
    std::string patched = sheet;
    c.patch(patched);
    // Comparing inside EXPECT_TRUE keeps the bytes of two PNG files out of the failure message.
    EXPECT_TRUE(firstFrame(c.name, patched) == expected) << "a different first frame";
  }
}

}  // namespace
}  // namespace poprange
