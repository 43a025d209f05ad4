// The theme kit's two command-line modes: their verdicts and exit statuses.
#include "app/kit_command.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_decoder.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit_support.hpp"

namespace poprange {
namespace {

using testing::ReadAll;
using testing::ScratchDir;
using testing::TemplateFile;
using testing::WriteAll;

// Each test lays its input files in a scratch folder, fills an Options with one of the kit's
// modes, and calls RunThemeKit in this process with a temporary file as its output. The returned
// status and the captured text are then held against a table of cases: 0 for usable, 1 for usable
// or written but with findings, 2 for refused. Capture has to run after RunThemeKit and before the
// file is closed; it rewinds first, since writing leaves the position at the end and a stream must
// be repositioned between writing and reading.
std::string Capture(std::FILE* f) {
  std::rewind(f);
  std::string text;
  // The character is kept as an int so that a byte of 0xFF stays distinct from EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

// The broken sheets are each made from the same good one by a small change, so a verdict can be
// put down to that change.
TEST(ThemeKitCommand, VerdictsAndExitStatus) {
  const auto dir = ScratchDir("theme_kit_verdicts");
  std::vector<uint8_t> good = EncodeBmp(320, 200, testing::TestSheetPixels(), testing::KitPalette());
  std::vector<uint8_t> deep = good;
  deep[28] = 24;  // bits per pixel
  std::vector<uint8_t> rle = good;
  // The pixels stay as they were: just the header field now says run-length codes.
  rle[30] = 1;  // compression
  std::vector<uint8_t> longRle = rle;
  longRle.push_back(0);
  // 5000 bytes keep the headers and the 1024-byte palette whole, while the 320 by 200 picture
  // needs 64000 bytes of pixels, so the cut falls among the pixels.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 5000);
  std::vector<uint8_t> holed = testing::TestSheetPixels();
  // Index 5 * 320 + 38 is row 5, column 38. One pixel of index 0 is enough for a finding, yet the
  // sheet stays usable and the status becomes 1.
  holed[5 * 320 + 38] = 0;  // in ground tile 1
  WriteAll(dir / "warned.bmp", EncodeBmp(320, 200, holed, testing::KitPalette()));
  WriteAll(dir / "good.bmp", good);
  WriteAll(dir / "deep.bmp", deep);
  WriteAll(dir / "rle.bmp", rle);
  WriteAll(dir / "long-rle.bmp", longRle);
  WriteAll(dir / "cut.bmp", cut);
  WriteAll(dir / "text.bmp", {'h', 'e', 'l', 'l', 'o'});
  // A file of no bytes gets another verdict than none.bmp below, which is not created at all.
  WriteAll(dir / "empty.bmp", {});
  std::filesystem::create_directories(dir / "folder.bmp");
  const struct {
    const char* file;
    int status;
    const char* verdict;
    const char* findings = "";  // the lines before it
  } cases[] = {
      {"good.bmp", 0, "usable"},
      {"warned.bmp", 1, "usable", "tileBank slot 1: 1 transparent pixel (the ground shows colour 0 through them)\n"},
      {"deep.bmp", 2,
       "not usable: the file is a 24-bit picture: the game needs palette colours.\n"
       "To make a copy in the theme template's palette:\n"
       "poprange --convert-sheet IN.bmp OUT.bmp"},
      // Plain pixels under a run-length field, a raw sheet's length: raw, as the old game read them.
      {"rle.bmp", 0, "usable"},
      // One byte longer, so read as run-length codes.
      {"long-rle.bmp", 2, "not usable: the file has a run in the space above its top row."},
      {"cut.bmp", 2, "not usable: the file is shorter than its header says."},
      {"text.bmp", 2, "not usable: the file is not a BMP or PNG picture."},
      {"empty.bmp", 2, "not usable: the file is empty, and the game takes it for a missing sheet."},
      {"none.bmp", 2, "not usable: the file does not exist."},
      {"folder.bmp", 2, "not usable: the file is not a plain file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Options options;
    options.checkTheme = (dir / c.file).string();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunThemeKit(options, out), c.status);
    // The whole output is compared, so an extra line fails too. For warned.bmp it is the tileBank
    // line, then the full path with ": usable".
    EXPECT_EQ(Capture(out), c.findings + (dir / c.file).string() + ": " + c.verdict + "\n");
    std::fclose(out);
  }
  // No mode gives no status at all, which a caller can tell from a status of 0.
  EXPECT_EQ(RunThemeKit(Options{}), std::nullopt) << "neither mode asked for";
  Options unwritable;
  // The folders no and no/such do not exist, so the file cannot be opened for writing.
  unwritable.makeTemplate = (dir / "no" / "such" / "t.bmp").string();
  EXPECT_EQ(RunThemeKit(unwritable), 2);  // the message goes to standard error
  EXPECT_FALSE(std::filesystem::exists(unwritable.makeTemplate));
}

TEST(ThemeKitCommand, TheTemplateIsWrittenAsItsNameEnds) {
  const auto dir = ScratchDir("theme_kit_endings");
  const struct {
    const char* name;
    int status;
    const char* magic;  // the file's first bytes, or nullptr for none written
  } cases[] = {
      // Each a name of its own: Windows takes t.png and T.PNG for one file.
      {"t.png", 0, "\x89PNG"}, {"U.PNG", 0, "\x89PNG"}, {"t.bmp", 0, "BM"},
      {"t.gif", 2, nullptr},   {"t", 2, nullptr},       {"t.png.txt", 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.makeTemplate = (dir / c.name).string();
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(RunThemeKit(options, out), c.status);
    std::fclose(out);
    // A refused ending must leave no file behind, and then there is nothing to decode.
    if (!c.magic) {
      EXPECT_FALSE(std::filesystem::exists(dir / c.name));
      continue;
    }
    const std::vector<uint8_t> file = ReadAll(dir / c.name);
    // This stops the test before the next line steps up to 4 bytes into the file, the length of
    // the longer magic.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<long>(std::string(c.magic).size())), c.magic);
    // Every index and every colour of the template, in either form.
    const DecodedSheet sheet = DecodeSheet(file);
    ASSERT_TRUE(sheet.usable) << sheet.reason;
    EXPECT_EQ(sheet.bitsPerPixel, 8);
    EXPECT_TRUE(sheet.pixels == TemplatePixels());
    // The template's palette is flat, three bytes to a colour: colour 2 is at 6, 7 and 8.
    const auto palette = TemplatePalette();
    for (std::size_t k = 0; k < 256; ++k)
      EXPECT_TRUE(sheet.palette[k].r == palette[3 * k] && sheet.palette[k].g == palette[3 * k + 1] &&
                  sheet.palette[k].b == palette[3 * k + 2])
          << k;
  }
}

// The cases share one folder and run in order: there.bmp is refused while it holds its single
// byte, then overwritten by the next case with force.
TEST(ThemeKitCommand, ConvertSheetWritesWhatItCanAndRefusesTheRest) {
  const auto dir = ScratchDir("theme_kit_convert");
  WriteAll(dir / "t.bmp", TemplateFile());
  WriteAll(dir / "text.bmp", {'h', 'i'});
  WriteAll(dir / "there.bmp", {'x'});
  std::vector<uint8_t> deep = EncodeBmp(320, 200, testing::TestSheetPixels(), testing::KitPalette());
  // At 24 bits the picture would need 192000 bytes of pixels, and the file has those of an 8-bit
  // one, 64000.
  deep[28] = 24;  // bits per pixel, with too few bytes for them
  WriteAll(dir / "deep.bmp", deep);
  const struct {
    const char* from;
    const char* to;
    bool force;
    int status;
    const char* said;  // what the first line starts with; "" when on standard error
  } cases[] = {
      // Written, with the template's plates still to paint over.
      {"t.bmp", "out.png", false, 1, "wrote "},
      {"t.bmp", "there.bmp", false, 2, ""},
      {"t.bmp", "there.bmp", true, 1, "wrote "},
      {"t.bmp", "out.gif", false, 2, ""},
      {"none.bmp", "a.bmp", false, 2, "none.bmp: not usable: the file does not exist."},
      {"text.bmp", "b.bmp", false, 2, "text.bmp: not converted: the file is not a BMP or PNG picture."},
      {"deep.bmp", "c.bmp", false, 2, "deep.bmp: not converted: the file is shorter than its header says."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    Options options;
    options.convertFrom = (dir / c.from).string();
    options.convertTo = (dir / c.to).string();
    options.force = c.force;
    // Taken before the run, because a refusal must leave the target as it was: absent if it was
    // absent, byte for byte the same if it was there.
    const bool existed = std::filesystem::exists(options.convertTo);
    const std::vector<uint8_t> before = existed ? ReadAll(options.convertTo) : std::vector<uint8_t>{};
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(RunThemeKit(options, out), c.status);
    const std::string said = Capture(out);
    std::fclose(out);
    // Messages about an input start with its path, so "text.bmp: not converted" gets the folder
    // put before it, while "wrote " and the empty text are used as they are.
    const std::string expected =
        std::string(c.said).rfind("wrote", 0) == 0 || *c.said == '\0' ? c.said : (dir / c.said).string();
    // Only the start is compared, and an empty expectation matches whatever was said.
    EXPECT_EQ(said.substr(0, expected.size()), expected) << said;
    if (c.status == 2) {
      EXPECT_EQ(std::filesystem::exists(options.convertTo), existed);
      if (existed) {
        EXPECT_EQ(ReadAll(options.convertTo), before);
      }
    } else {
      // Status 1 still means a sheet the game can use, so the written file is put through the
      // kit's own check.
      EXPECT_TRUE(CheckThemeFile(options.convertTo).usable);
    }
  }
}

}  // namespace
}  // namespace poprange
