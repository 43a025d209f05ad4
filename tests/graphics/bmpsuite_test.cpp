// Jason Summers' BMP Suite from the shared test data: every palette file of
// g/ loads as Pillow reads it and the rest of g/ is refused as true colour,
// q/ loads or is refused with a reason, and of b/ only the one file whose
// fault the theme checker reports loads. Run-length encoded files are also
// held to ImageMagick's reading, which is right where Pillow's is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_decoder.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/display.hpp"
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

// Every palette file of g/ loads; so do these of q/ and b/.
bool InG(const std::string& name) { return name.rfind("g/pal", 0) == 0; }
const std::set<std::string> kAlsoLoad = {
    "q/pal1p1.bmp",           // 1 bit, a table of one colour: index 1 shows black
    "q/pal2.bmp",             // 2 bits, which only Windows CE writes
    "q/pal2color.bmp",        //
    "q/pal4rlecut.bmp",       // RLE4 ending rows and the picture early: the rest transparent
    "q/pal4rletrns.bmp",      // RLE4 moves that skip pixels: transparent
    "q/pal8offs.bmp",         // 100 unused bytes before the pixels: read from 1078, as the old game read them
    "q/pal8os2-hs.bmp",       // OS/2 short header, odd reserved fields
    "q/pal8os2-sz.bmp",       // OS/2 short header, odd file-size field
    "q/pal8os2sp.bmp",        // OS/2 short header with 252 colours
    "q/pal8os2v2-16.bmp",     // OS/2 16-byte header
    "q/pal8os2v2-40sz.bmp",   // OS/2 file with the 40-byte header
    "q/pal8os2v2-sz.bmp",     // OS/2 64-byte header
    "q/pal8os2v2.bmp",        // OS/2 64-byte header
    "q/pal8oversizepal.bmp",  // 300 colours; the first 256 serve, the pixels from 1078 as above
    "q/pal8rlecut.bmp",       // the RLE8 forms of the two above
    "q/pal8rletrns.bmp",      //
    // Sound in structure: indices past its 101 colours show black, and the
    // theme checker reports every such pixel.
    "b/pal8badindex.bmp",
};

// Refusals worth pinning: the first line of the reason each must give.
const std::map<std::string, std::string> kPinnedReasons = {
    {"g/rgb16.bmp", "is a 16-bit picture: the game needs palette colours."},
    {"g/rgb24.bmp", "is a 24-bit picture: the game needs palette colours."},
    {"g/rgb32bf.bmp", "is a 32-bit picture: the game needs palette colours."},
    {"q/rgb24png.bmp", "is a PNG picture inside a BMP file: the game needs palette colours."},
    {"q/pal1huffmsb.bmp", "is compressed with OS/2's Huffman coding, which the game does not read."},
    {"b/badbitcount.bmp", "has 30000 bits per pixel, which no BMP picture has."},
    {"b/badheadersize.bmp", "has a picture header of 66 bytes, a kind the game does not know."},
    {"b/badpalettesize.bmp", "is shorter than its header says."},
    {"b/badbitssize.bmp", "is shorter than its header says."},
    {"b/badfilesize.bmp", "is shorter than its header says."},
    {"b/badplanes.bmp", "has 30000 colour planes, where a BMP picture has 1."},
    {"b/baddens1.bmp", "says its pixels are 30000000 by 3 to the metre: its header is damaged."},
    {"b/badrle.bmp", "has a run past the right edge of row 63."},
    {"b/badrle4bis.bmp", "has a move past the edge of the picture from row 42."},
    {"b/rletopdown.bmp", "is run-length encoded and stored top row first, which BMP does not allow."},
    {"b/reallybig.bmp", "is a 24-bit picture: the game needs palette colours."},
    {"x/ba-bm.bmp", "is an OS/2 bitmap array, not a single BMP picture."},
};

// The old game's layout with pixels the fields place past byte 1078: read
// from 1078 whatever the fields say, as the old game read them, and so
// unlike Pillow's picture.
const std::set<std::string> kFromByte1078 = {"q/pal8offs.bmp", "q/pal8oversizepal.bmp"};

bool ShouldLoad(const std::string& name) { return InG(name) || kAlsoLoad.count(name) > 0; }
bool RunLength(const std::string& name) { return name.find("rle") != std::string::npos; }
bool WithMoves(const std::string& name) { return name.rfind("q/", 0) == 0 && RunLength(name); }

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
    EXPECT_EQ(report.usable, ShouldLoad(name)) << report.reason;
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
      EXPECT_EQ(report.reason.substr(0, report.reason.find('\n')), pinned->second);
    }
  }
}

TEST_F(BmpSuiteTest, OnlyTheBadFileWithIndicesPastItsPaletteLoads) {
  for (const auto& entry : std::filesystem::directory_iterator(SuiteFolder() / "b")) {
    const std::string name = ShortName(entry.path());
    SCOPED_TRACE(name);
    // Exactly the file's bytes, so that a sanitizer sees any read past them.
    const DecodedSheet sheet = DecodeSheet(ReadAll(entry.path()));
    if (name != "b/pal8badindex.bmp") {
      EXPECT_FALSE(sheet.usable);
      EXPECT_TRUE(sheet.pixels.empty());
      continue;
    }
    ASSERT_TRUE(sheet.usable) << sheet.reason;
    EXPECT_EQ(sheet.coloursUsed, 101);
    EXPECT_GT(*std::max_element(sheet.pixels.begin(), sheet.pixels.end()), 100);
  }
}

TEST_F(BmpSuiteTest, LoadedFilesMatchPillow) {
  if (!HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
  // The suite draws one picture many ways; a file Pillow cannot read is held
  // to Pillow's reading of the plain one, through the pixels' colours.
  const std::filesystem::path plain = SuiteFolder() / "g" / "pal8.bmp";
  std::vector<std::filesystem::path> files = {plain};
  // Pillow 9's run-length reader slips after a move and drops pixels of
  // RLE4, so the plain 4-bit file stands in for its RLE4 twin and the files
  // with moves are held to ImageMagick below. Pillow reads no 2-bit file;
  // the loader's own tests hold that depth to the test writer.
  const std::map<std::string, std::string> twin = {{"g/pal4rle.bmp", "g/pal4.bmp"}};
  auto unmatched = [](const std::string& name) {
    return name.rfind("q/pal2", 0) == 0 || WithMoves(name) || kFromByte1078.count(name) > 0;
  };
  std::vector<std::filesystem::path> loaded;
  for (const auto& file : SuiteFiles()) {
    const std::string name = ShortName(file);
    if (!ShouldLoad(name) || unmatched(name)) continue;
    loaded.push_back(file);
    files.push_back(twin.count(name) ? SuiteFolder() / twin.at(name) : file);
  }
  const std::vector<PillowPicture> pil = ReadWithPillow(files, ScratchDir("bmpsuite_pillow"));
  ASSERT_EQ(pil.size(), files.size());
  ASSERT_TRUE(pil[0].Paletted()) << "Pillow cannot read " << plain;
  for (std::size_t i = 1; i < files.size(); ++i) {
    const std::string name = ShortName(loaded[i - 1]);
    SCOPED_TRACE(name);
    const SheetReport report = Load(loaded[i - 1]);
    ASSERT_TRUE(report.usable) << report.reason;
    Agreement agree;
    const PillowPicture* expected = &pil[i];
    if (!pil[i].Paletted()) {
      // Pillow refuses the 16-byte OS/2 header and tables over 256 colours.
      ASSERT_FALSE(InG(name)) << "Pillow could not read a good file: " << pil[i].mode;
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

TEST_F(BmpSuiteTest, PixelsPlacedPastByte1078AreReadFromIt) {
  for (const std::string& name : kFromByte1078) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> file = ReadAll(SuiteFolder() / name);
    const SheetReport report = Load(SuiteFolder() / name);
    ASSERT_TRUE(report.usable) << report.reason;
    // Rows padded to whole words, the bottom one first.
    const int stride = (report.width + 3) / 4 * 4;
    for (int y = 0; y < report.height; ++y)
      ASSERT_EQ(0, std::memcmp(target->Bytes() + 4 + 320 * y, file.data() + 1078 + stride * (report.height - 1 - y),
                               static_cast<std::size_t>(report.width)))
          << "row " << y;
  }
}

TEST_F(BmpSuiteTest, RunLengthFilesMatchImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("bmpsuite_imagemagick");
  int compared = 0;
  int refusedCut = 0;
  for (const auto& file : SuiteFiles()) {
    const std::string name = ShortName(file);
    if (!ShouldLoad(name) || !RunLength(name)) continue;
    SCOPED_TRACE(name);
    const SheetReport report = Load(file);
    ASSERT_TRUE(report.usable) << report.reason;
    // Older releases of convert warn of the files that end early on purpose
    // and still write them; newer ones refuse them, which leaves nothing to
    // compare them with.
    const std::filesystem::path rgb = dir / (file.stem().string() + ".rgb");
    std::filesystem::remove(rgb);
    RunCommand("convert " + Quoted(file) + " -depth 8 rgb:" + Quoted(rgb));
    const std::vector<uint8_t> colours = ReadAll(rgb);
    if (colours.empty() && name.ends_with("cut.bmp")) {
      std::cout << "convert refuses " << name << ", which ends early: not compared\n";
      ++refusedCut;
      continue;
    }
    ASSERT_EQ(colours.size(), static_cast<std::size_t>(report.width * report.height * 3));
    // Pixels the codes skip are colour 0 for both.
    for (int y = 0; y < report.height; ++y)
      for (int x = 0; x < report.width; ++x) {
        const Rgb6 c = display.palette[target->Bytes()[4 + 320 * y + x]];
        const uint8_t* want = colours.data() + 3 * (y * report.width + x);
        ASSERT_EQ((std::array<int, 3>{c.r, c.g, c.b}), (std::array<int, 3>{want[0] / 4, want[1] / 4, want[2] / 4}))
            << "colour at (" << x << ", " << y << ")";
      }
    ++compared;
  }
  EXPECT_EQ(compared + refusedCut, 6);
  EXPECT_GE(compared, 4) << "every file that is whole is compared";
}

}  // namespace
}  // namespace poprange
