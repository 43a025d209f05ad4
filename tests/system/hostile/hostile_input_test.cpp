// Hostile input through the real binary: theme names and scripts that a
// player, a shell or a stray file can hand the game. Each ends with a clear
// message and its exit status, never a signal; the sanitized build checks
// that nothing on the way reads outside a buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ChildEnd;

using testing::WriteBytes;

// The game with these arguments, no shell between, from folder dir.
ChildEnd RunGame(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.begin(), POPRANGE_EXE);
  return testing::RunToEnd(args, {.dir = dir});
}

std::string Letters(std::size_t n, const std::string& unit) {
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

TEST(HostileInput, ThemeNamesOfAnyBytesTakeTheMissingSheetPathOrRun) {
  const fs::path dir = testing::ScratchDir("hostile/themes");
  WriteBytes(dir / "play.txt", "clock 36000.5\nstep 1\nthen key space\nthen key space\n");
  const std::string long250 = Letters(250, "Q");
  struct Case {
    const char* what;
    std::string theme;
    std::string sheet;  // the sheet's file name without .bmp, or none
    int status;
    std::string err;  // all of standard error, or a part that names the file
  } cases[] = {
      // Names no table or recording could hold are refused before anything starts.
      {"control character",
       "a\x01"
       "b",
       "", 2,
       "poprange: the theme A\\x01B cannot be played: it holds a control character, which a theme's name cannot\n"},
      {"terminal escape", "\x1b[2J", "", 2, "poprange: the theme \\x1B[2J cannot be played: it holds a control"},
      {"line end and tab", "two\nlines\t", "", 2, "poprange: the theme TWO\\x0ALINES"},
      {"300 letters", Letters(300, "a"), "", 2,
       "poprange: the theme " + Letters(300, "A") +
           " cannot be played: it is 300 characters long, and a theme's name is at most 200\n"},
      {"3000 letters and blanks", Letters(3000, "ab "), "", 2, "it is 2999 characters long"},
      {"a folder's name", "..", "", 2,
       "poprange: the theme .. cannot be played: \".\" and \"..\" name folders, not themes\n"},
      {"the other folder's name", " . ", "", 2, "poprange: the theme . cannot be played"},
      {"200 letters", Letters(200, "q"), "", 1, "The file " + Letters(200, "Q") + ".bmp doesn't exist.\n"},
      {"non-ASCII letters",
       "\xc3\xbc"
       "n\xc3\xaf"
       "c\xc3\xb6"
       "de",
       "", 1,
       "The file \xc3\xbc"
       "N\xc3\xaf"
       "C\xc3\xb6"
       "DE.bmp doesn't exist.\n"},
      {"bytes that are no UTF-8", "\xff\xfe", "", 1, "The file \xff\xfe.bmp doesn't exist.\n"},
      // Only a to z change case, so such a sheet is found by its exact name.
      {"non-ASCII theme with its sheet", "\xc3\xa5sa", "\xc3\xa5SA", 0, ""},
      // A sheet is there, but the game would record what no recording may
      // hold, or could not save its table after 90 seconds of play.
      {"control character with its sheet",
       "a\x01"
       "b",
       "A\x01"
       "B",
       2, "cannot be played: it holds a control character"},
      {"250 letters with their sheet", long250, long250, 2, "cannot be played: it is 250 characters long"},
      {"the longest name with its sheet", Letters(200, "Q"), Letters(200, "Q"), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "gfx");
    fs::remove_all(dir / "high");
    fs::create_directories(dir / "gfx");
    if (!c.sheet.empty()) {
      // Straight to its name: a temporary beside it would not fit the longest.
      const auto px = testing::TestSheetPixels();
      const auto bytes = EncodeBmp(320, 200, px, testing::TestSheetPalette());
      std::ofstream(dir / "gfx" / (c.sheet + ".bmp"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const ChildEnd end =
        RunGame({"--headless", "--script", (dir / "play.txt").string(), "--data", dir.string(), c.theme}, dir.string());
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.signal, 0) << end.err;
    EXPECT_EQ(end.exitStatus, c.status) << end.err;
    if (c.status == 2) {
      // One line, the name escaped; nothing written.
      EXPECT_NE(end.err.find(c.err), std::string::npos) << end.err;
      EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
      EXPECT_FALSE(std::any_of(end.err.begin(), end.err.end(), [](char ch) {
        return ch != '\n' && ch >= 0 && ch < 32;
      })) << end.err;
      EXPECT_FALSE(fs::exists(dir / "high"));
    } else if (c.status == 1 && c.sheet.empty()) {
      // The message, then where the game looked and the themes there: the
      // name shows escaped in all three.
      EXPECT_EQ(end.err.substr(0, end.err.find('\n') + 1), c.err);
      EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 3) << end.err;
      EXPECT_FALSE(std::any_of(end.err.begin(), end.err.end(), [](char ch) {
        return ch != '\n' && ch >= 0 && ch < 32;
      })) << end.err;
    } else {
      EXPECT_NE(end.err.find(c.err), std::string::npos) << end.err;
    }
    if (c.status == 0) {
      EXPECT_TRUE(fs::exists(dir / "high" / (c.sheet + ".dat")));
    }
  }
}

TEST(HostileInput, BadScriptLinesAreRefusedWithTheirLineNumber) {
  const fs::path dir = testing::ScratchDir("hostile/scripts");
  const fs::path script = dir / "s.txt";
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string says;
  } cases[] = {
      {"negative frame", "at -5 key esc\n", 1, "\"at\" needs a frame number"},
      {"frame past 64 bits", "seed 1\nat 99999999999999999999999999 key a\n", 2, "\"at\" needs a frame number"},
      {"frame past any game", "at 9000001 key a\n", 1, "\"at\" needs a frame number"},
      {"hex frame", "at 0x10 key a\n", 1, "\"at\" needs a frame number"},
      {"huge mouse", "# fine\n\nat 1 mouse 100000 5\n", 3, "\"mouse\" takes"},
      {"negative mouse", "at 1 mouse -1 5\n", 1, "\"mouse\" takes"},
      {"negative seed", "seed -1\n", 1, "\"seed\" takes"},
      {"seed past 32 bits", "seed 4294967296\n", 1, "\"seed\" takes"},
      {"negative clock", "clock -1\n", 1, "\"clock\" takes"},
      {"clock past midnight", "clock 1e999\n", 1, "\"clock\" takes"},
      {"clock reading not a number", "at 1 clock 1 2 nan\n", 1, "\"clock\" takes"},
      // A clock that never moves would never end the game.
      {"step 0", "seed 1\r\nstep 0\r\n", 2, "\"step\" takes"},
      {"step too small to move the clock", "step 1e-300\n", 1, "\"step\" takes"},
      {"typed non-ASCII", "at 1 type caf\xc3\xa9\n", 1, "printable ASCII only"},
      {"binary bytes",
       std::string("\x7f"
                   "ELF\x02\x01\0\0\x01",
                   9),
       1, "unknown word"},
      {"very long line", "seed 1\n" + Letters(5000, "x") + "\n", 2, "longer than 4096"},
      {"key without a name", "at 1 key\n", 1, "\"key\" takes one key name"},
      {"buttons without a choice", "at 2 buttons\n", 1, "\"buttons\" takes"},
      {"then without a key", "then\n", 1, "unknown word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(script, c.text);
    const ChildEnd end = RunGame({"--headless", "--script", script.string(), "RANGE"}, dir.string());
    EXPECT_EQ(end.signal, 0) << end.err;
    EXPECT_EQ(end.exitStatus, 2) << end.err;
    const std::string where = "poprange: " + script.string() + " line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(end.err.rfind(where, 0), 0u) << end.err;
    EXPECT_NE(end.err.find(c.says), std::string::npos) << end.err;
    EXPECT_EQ(end.err.find('\n'), end.err.size() - 1) << "one line: " << end.err;
  }
}

TEST(HostileInput, BadOptionValuesAreRefusedInOneLine) {
  const fs::path dir = testing::ScratchDir("hostile/options");
  const std::vector<std::string> cases[] = {
      {"--fps", "99999999999999999999999"},
      {"--fps", "-1"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--scale", "0"},
      {"--scale", "1e3"},
      {"--script"},
      {"--data"},
      {"--no-such-option"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    const ChildEnd end = RunGame(args, dir.string());
    EXPECT_EQ(end.signal, 0) << end.err;
    EXPECT_EQ(end.exitStatus, 2) << end.err;
    EXPECT_EQ(end.err.rfind("poprange: ", 0), 0u) << end.err;
    EXPECT_EQ(end.err.find('\n'), end.err.size() - 1) << "one line: " << end.err;
  }
}

TEST(HostileInput, AScriptThatIsNoTextFileIsRefused) {
  const fs::path dir = testing::ScratchDir("hostile/script_files");
  fs::create_directories(dir / "folder");
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {(dir / "folder").string(), "poprange: cannot read the script " + (dir / "folder").string() + "\n"},
      {(dir / "missing.txt").string(), "poprange: cannot read the script " + (dir / "missing.txt").string() + "\n"},
      // Endless: refused once it is past any real script's size.
      {"/dev/zero", "poprange: the script /dev/zero is larger than 128 MB\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ChildEnd end = RunGame({"--headless", "--script", c.path, "RANGE"}, dir.string());
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.signal, 0) << end.err;
    EXPECT_EQ(end.exitStatus, 2);
    EXPECT_EQ(end.err, c.says);
  }
}

TEST(HostileInput, AClockFarFromTheStartShowsTheNearestSecondsLeft) {
  // Frame 5 draws at 80000, 43,999 s after the start: no 16-bit number
  // holds 90 less that, so the seconds left show as the lowest there is.
  const fs::path dir = testing::ScratchDir("hostile/far_clock");
  testing::WriteTestSheet(dir, "T");
  WriteBytes(dir / "far.txt", "seed 1\nat 5 clock 80000 36000\nthen key space\nthen key space\n");
  const ChildEnd end = RunGame({"--headless", "--script", (dir / "far.txt").string(), "--data", dir.string(), "--trace",
                                (dir / "trace.jsonl").string(), "T"},
                               dir.string());
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  const std::string trace = testing::ReadText(dir / "trace.jsonl");
  const std::size_t frame5 = trace.find("{\"frame\":5,");
  ASSERT_NE(frame5, std::string::npos);
  const std::string line = trace.substr(frame5, trace.find('\n', frame5) - frame5);
  EXPECT_NE(line.find("\"clockDraw\":80000,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"secondsLeft\":-32768,"), std::string::npos) << line;
}

TEST(HostileInput, BytesFromFilesAndTheirNamesArePrintedEscaped) {
  // A terminal would take these as commands: hide the text after them, or
  // clear the screen, so that a forged verdict could stand in for the real one.
  const fs::path dir = testing::ScratchDir("hostile/printed");
  testing::WriteTestSheet(dir, "T");
  testing::WriteTestSheet(dir, "X\x1b[8m");
  const std::string hidden = "evil\x1b[8m.txt", cleared = "bad\x1b[2J.txt";
  WriteBytes(dir / hidden, testing::ReadText(testing::GoldenDir() / "place.txt"));
  WriteBytes(dir / cleared, "seed 1\nat 1 \x1b[8mjump\n");
  auto printable = [](const std::string& out) {
    return !out.empty() &&
           std::none_of(out.begin(), out.end(), [](char ch) { return ch >= 0 && ch < 32 && ch != '\n'; });
  };
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--verify", hidden, "--data", dir.string(), "T"},
       "evil\\x1B[8m.txt: refused: the recording does not say which sheet"},
      {{"--verify", cleared, "--data", dir.string()}, "unknown word \"\\x1B[8mjump\""},
      {{"--verify", cleared, "--data", dir.string(), "--json"}, "unknown word \\\"\\u001b[8mjump\\\""},
      {{"--help", "--data", dir.string()}, " T X\\x1B[8M\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const ChildEnd end = RunGame(c.args, dir.string());
    EXPECT_TRUE(printable(end.out)) << end.out;
    EXPECT_NE(end.out.find(c.says), std::string::npos) << end.out;
  }
}

}  // namespace
}  // namespace poprange
