// Sheets written or rewritten by other programs load as those programs see
// them: ImageMagick's convert and Debian's Pillow, each run when present.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_loader.hpp"
#include "platform/display.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace poprange::testing;
using poprange::testing::Picture;

constexpr uint8_t kUntouched = 0xEE;

bool HaveImageMagick() {
  const CommandResult r = RunCommand("convert -version");
  return r.status == 0 && r.output.find("ImageMagick") != std::string::npos;
}

// A Pillow reading of the game's own picture, to hold the loads to.
PillowPicture AsPillowSees(const Picture& p) {
  PillowPicture pil;
  pil.mode = "P";
  pil.width = p.width;
  pil.height = p.rows;
  pil.indices = p.pixels;
  for (const Colour& c : p.palette) pil.palette.insert(pil.palette.end(), {c.r, c.g, c.b});
  for (uint8_t i : p.pixels) pil.rgb.insert(pil.rgb.end(), {p.palette[i].r, p.palette[i].g, p.palette[i].b});
  return pil;
}

class OutsideToolsTest : public ::testing::Test {
 protected:
  SheetReport Load(const std::filesystem::path& file) {
    std::memset(target->Bytes(), kUntouched, ScreenImage::ByteSize());
    return LoadSheetBytes(display, *target, ReadAll(file), 0, 0);
  }
  Display display;
  std::unique_ptr<ScreenImage> target = std::make_unique<ScreenImage>();
  const Picture picture = PatternPicture(320, 200, 2024);
};

TEST_F(OutsideToolsTest, ImageMagickConversionsLoadToTheSameColours) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("outside_tools_imagemagick");
  WriteAll(dir / "in.bmp", EncodeBmp(picture));
  const struct {
    const char* what;
    const char* options;
    const char* output;
  } cases[] = {
      {"BMP3, the 40-byte header", "-compress none", "BMP3:out3.bmp"},
      {"default BMP, the 124-byte header", "-compress none", "out.bmp"},
      {"BMP2, the 12-byte OS/2 header", "", "BMP2:out2.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string output = c.output;
    const std::filesystem::path file = dir / output.substr(output.find(':') + 1);
    const CommandResult run = RunCommand("cd " + Quoted(dir) + " && convert in.bmp " + c.options + " " + output);
    ASSERT_EQ(run.status, 0) << run.output;
    const SheetReport report = Load(file);
    ASSERT_TRUE(report.usable) << report.reason;
    // convert may renumber or shorten the palette, so the pixels are held to
    // their colours, not their indices.
    ExpectSameAsPillow(AsPillowSees(picture), display.palette, *target, kUntouched,
                       {.indices = false, .palette = false});
  }
}

TEST_F(OutsideToolsTest, ImageMagicksCompressedDefaultIsRefused) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("outside_tools_imagemagick_rle");
  WriteAll(dir / "in.bmp", EncodeBmp(picture));
  // Left to itself convert packs 256-colour pictures as RLE8.
  for (const std::string output : {"BMP3:rle3.bmp", "rle.bmp"}) {
    SCOPED_TRACE(output);
    const CommandResult run = RunCommand("cd " + Quoted(dir) + " && convert in.bmp " + output);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::filesystem::path path = dir / output.substr(output.find(':') + 1);
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GE(file.size(), 34u);
    const SheetReport report = Load(path);
    if (file[30] == 0) {
      EXPECT_TRUE(report.usable) << "this convert wrote no compression: " << report.reason;
    } else {
      EXPECT_FALSE(report.usable);
      EXPECT_EQ(report.reason, "is not an uncompressed picture with 256 colours.");
    }
  }
}

TEST_F(OutsideToolsTest, PillowWritesSheetsThatLoadAndReadsOursTheSame) {
  if (!HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
  const auto dir = ScratchDir("outside_tools_pillow");
  // Pillow writes a sheet from the bare indices and colours...
  WriteAll(dir / "pixels.raw", picture.pixels);
  std::vector<uint8_t> colours;
  for (const Colour& c : picture.palette) colours.insert(colours.end(), {c.r, c.g, c.b});
  WriteAll(dir / "palette.raw", colours);
  const CommandResult run =
      RunCommand(std::string(kSystemPython) +
                 " -c \"import sys; from PIL import Image; "
                 "im = Image.frombytes('P', (320, 200), open(sys.argv[1], 'rb').read()); "
                 "im.putpalette(open(sys.argv[2], 'rb').read()); im.save(sys.argv[3], 'BMP')\" " +
                 Quoted(dir / "pixels.raw") + " " + Quoted(dir / "palette.raw") + " " + Quoted(dir / "pillow.bmp"));
  ASSERT_EQ(run.status, 0) << run.output;
  const SheetReport report = Load(dir / "pillow.bmp");
  ASSERT_TRUE(report.usable) << report.reason;
  ExpectSameAsPillow(AsPillowSees(picture), display.palette, *target, kUntouched, {});

  // ...and reads the test's own writer as the loader does, so the other
  // tests' fixtures are what they claim to be.
  BmpLayout topDown;
  topDown.topDown = true;
  const Picture odd = PatternPicture(125, 30, 5);
  WriteAll(dir / "ours.bmp", EncodeBmp(picture));
  WriteAll(dir / "ours_topdown_odd.bmp", EncodeBmp(odd, topDown));
  const std::vector<PillowPicture> pil = ReadWithPillow({dir / "ours.bmp", dir / "ours_topdown_odd.bmp"}, dir);
  ASSERT_EQ(pil.size(), 2u);
  EXPECT_EQ(pil[0].indices, picture.pixels);
  EXPECT_EQ(pil[1].indices, odd.pixels);
  EXPECT_EQ(pil[0].palette, colours);
}

}  // namespace
}  // namespace poprange
