// Jason Summers' BMP Suite from the shared test data: every file loads or is
// refused with a reason, and the good 8-bit uncompressed ones load as Pillow
// reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_loader.hpp"
#include "platform/display.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace poprange::testing;

constexpr uint8_t kUntouched = 0xEE;

std::filesystem::path SuiteFolder() {
  const std::filesystem::path data = SharedTestData();
  return data.empty() ? data : data / "bmpsuite";
}

std::vector<std::filesystem::path> SuiteFiles() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"g", "q", "b", "x"})
    for (const auto& entry : std::filesystem::directory_iterator(SuiteFolder() / folder))
      if (entry.path().extension() == ".bmp") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ShortName(const std::filesystem::path& p) {
  return p.parent_path().filename().string() + "/" + p.filename().string();
}

// The good files a sheet can be: 8 bits, uncompressed.
const std::set<std::string> kGoodSheets = {
    "g/pal8-0.bmp", "g/pal8.bmp",   "g/pal8gs.bmp",   "g/pal8nonsquare.bmp", "g/pal8os2.bmp",  "g/pal8topdown.bmp",
    "g/pal8v4.bmp", "g/pal8v5.bmp", "g/pal8w124.bmp", "g/pal8w125.bmp",      "g/pal8w126.bmp",
};

// Files outside g/ that also load; their structure is sound.
const std::set<std::string> kAlsoLoad = {
    "q/pal8offs.bmp",         // 100 unused bytes before the pixels
    "q/pal8os2-hs.bmp",       // OS/2 short header, odd reserved fields
    "q/pal8os2-sz.bmp",       // OS/2 short header, odd file-size field
    "q/pal8os2sp.bmp",        // OS/2 short header with 252 colours
    "q/pal8os2v2-16.bmp",     // OS/2 16-byte header
    "q/pal8os2v2-40sz.bmp",   // OS/2 file with the 40-byte header
    "q/pal8os2v2-sz.bmp",     // OS/2 64-byte header
    "q/pal8os2v2.bmp",        // OS/2 64-byte header
    "q/pal8oversizepal.bmp",  // 300 colours; the first 256 serve
    "b/pal8badindex.bmp",     // indices past its 101 colours show black
};

// Refusals worth pinning: the reason each must give.
const std::map<std::string, std::string> kPinnedReasons = {
    {"g/pal8rle.bmp", "is not an uncompressed picture with 256 colours."},
    {"g/rgb24.bmp", "is not an uncompressed picture with 256 colours."},
    {"g/pal4.bmp", "is not an uncompressed picture with 256 colours."},
    {"b/badheadersize.bmp", "has a picture header of a kind the game does not know."},
    {"b/badpalettesize.bmp", "is shorter than its header says."},
    {"b/rletopdown.bmp", "is not an uncompressed picture with 256 colours."},
    {"b/reallybig.bmp", "is not an uncompressed picture with 256 colours."},
    {"x/ba-bm.bmp", "is not a BMP picture."},
};

class BmpSuiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SuiteFolder().empty() || !std::filesystem::exists(SuiteFolder()))
      GTEST_SKIP() << "the shared test data (../shared/testdata/bmpsuite) is not beside this checkout";
  }
  SheetReport Load(const std::filesystem::path& file) {
    std::memset(target->Bytes(), kUntouched, ScreenImage::ByteSize());
    for (int k = 0; k < 256; ++k) display.SetPaletteEntry(k, 63, 0, 63);
    return LoadSheetBytes(display, *target, ReadAll(file), 0, 0);
  }
  Display display;
  std::unique_ptr<ScreenImage> target = std::make_unique<ScreenImage>();
};

TEST_F(BmpSuiteTest, EveryFileLoadsOrIsRefusedWithAReason) {
  const auto files = SuiteFiles();
  ASSERT_GE(files.size(), 91u);
  for (const auto& file : files) {
    const std::string name = ShortName(file);
    SCOPED_TRACE(name);
    const SheetReport report = Load(file);
    RecordProperty(name, report.usable ? "loads" : report.reason);
    const bool shouldLoad = kGoodSheets.count(name) > 0 || kAlsoLoad.count(name) > 0;
    EXPECT_EQ(report.usable, shouldLoad) << report.reason;
    if (report.usable) {
      EXPECT_TRUE(report.reason.empty());
      EXPECT_GT(report.width, 0);
      EXPECT_GT(report.height, 0);
    } else {
      EXPECT_FALSE(report.reason.empty());
      const Palette& p = display.palette;
      EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](Rgb6 c) { return c.r == 63 && c.g == 0 && c.b == 63; }))
          << "a refused file changed the palette";
      const uint8_t* b = target->Bytes();
      EXPECT_TRUE(std::all_of(b, b + ScreenImage::ByteSize(), [](uint8_t v) { return v == kUntouched; }))
          << "a refused file changed the target";
    }
    const auto pinned = kPinnedReasons.find(name);
    if (pinned != kPinnedReasons.end()) {
      EXPECT_EQ(report.reason, pinned->second);
    }
  }
}

TEST_F(BmpSuiteTest, LoadedFilesMatchPillow) {
  if (!HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
  // The suite draws one picture many ways; a file Pillow cannot read is held
  // to Pillow's reading of the plain one, through the pixels' colours.
  const std::filesystem::path plain = SuiteFolder() / "g" / "pal8.bmp";
  std::vector<std::filesystem::path> files = {plain};
  for (const auto& file : SuiteFiles())
    if (kGoodSheets.count(ShortName(file)) || kAlsoLoad.count(ShortName(file))) files.push_back(file);
  const std::vector<PillowPicture> pil = ReadWithPillow(files, ScratchDir("bmpsuite_pillow"));
  ASSERT_EQ(pil.size(), files.size());
  ASSERT_TRUE(pil[0].Paletted()) << "Pillow cannot read " << plain;
  for (std::size_t i = 1; i < files.size(); ++i) {
    const std::string name = ShortName(files[i]);
    SCOPED_TRACE(name);
    const SheetReport report = Load(files[i]);
    ASSERT_TRUE(report.usable) << report.reason;
    Agreement agree;
    const PillowPicture* expected = &pil[i];
    if (!pil[i].Paletted()) {
      // Pillow refuses the 16-byte OS/2 header and tables over 256 colours.
      ASSERT_EQ(kGoodSheets.count(name), 0u) << "Pillow could not read a good file: " << pil[i].mode;
      expected = &pil[0];
      agree = {.indices = false, .palette = false};
    }
    // Pillow takes a full 256-entry table after the short header even when
    // the pixels start after 252; the pixels use none of the 4 it adds.
    if (name == "q/pal8os2sp.bmp") agree.palette = false;
    // Indices past the table: black here, whatever Pillow makes of them.
    if (name == "b/pal8badindex.bmp") agree.colours = false;
    EXPECT_EQ(report.width, expected->width);
    EXPECT_EQ(report.height, expected->height);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsPillow(*expected, display.palette, *target, kUntouched, agree));
  }
}

}  // namespace
}  // namespace poprange
