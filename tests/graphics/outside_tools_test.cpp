// Sheets written or rewritten by other programs load as those programs see
// them: ImageMagick's convert and Debian's Pillow, each run when present.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/bmp_tools.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/display.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace poprange::testing;
using poprange::testing::Picture;
using testing::Fewer;

// The tests hand a generated picture to ImageMagick or Pillow, load the file that comes back with
// LoadSheetBytes, and compare the screen image and palette with what the picture should show. The
// expected side is built in memory by AsPillowSees from that same picture, so an error in the
// loader cannot hide in both halves. Loads within a test share the fixture's display and target,
// and the target is refilled with kUntouched before each load so that an earlier sheet cannot pass
// for a later one. A command's status has to be checked before the file it should have written is
// read.
constexpr uint8_t kUntouched = 0xEE;

// A Pillow reading of the game's own picture, to hold the loads to.
PillowPicture AsPillowSees(const Picture& p) {
  PillowPicture pil;
  pil.mode = "P";
  pil.width = p.width;
  pil.height = p.rows;
  pil.indices = p.pixels;
  // Flattened to r, g, b in turn, so entry i starts at byte 3 * i, the same order the Pillow tests
  // write to palette.raw.
  for (const Colour& c : p.palette) pil.palette.insert(pil.palette.end(), {c.r, c.g, c.b});
  // Looks each pixel up without a range check, so every index has to lie inside the palette. With
  // {10, 20, 30} as entry 2, a pixel of 2 adds the bytes 10, 20, 30.
  for (uint8_t i : p.pixels) pil.rgb.insert(pil.rgb.end(), {p.palette[i].r, p.palette[i].g, p.palette[i].b});
  return pil;
}

// GoogleTest builds a new fixture object for each test, so nothing carries over from one test to
// the next, only from one Load to the next inside a test.
class OutsideToolsTest : public ::testing::Test {
 protected:
  // Refills the target but not the display's palette, which keeps the previous load's colours
  // until the loader replaces them. Callers therefore check report.usable before they compare
  // colours.
  SheetReport Load(const std::filesystem::path& file) {
    std::memset(target->Bytes(), kUntouched, ScreenImage::ByteSize());
    return LoadSheetBytes(display, *target, ReadAll(file), 0, 0);
  }
  Display display;
  std::unique_ptr<ScreenImage> target = std::make_unique<ScreenImage>();
  // Used both as the tool's input and as the expected result, so it must not change in between;
  // const holds it to that.
  const Picture picture = PatternPicture(320, 200, 2024);
};

TEST_F(OutsideToolsTest, ImageMagickConversionsLoadToTheSameColours) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("outside_tools_imagemagick");
  // Written once and read by every case. The cases write to names of their own, so none can load
  // the output of another.
  WriteAll(dir / "in.bmp", EncodeBmp(picture));
  const struct {
    const char* what;
    const char* options;
    const char* output;
  } cases[] = {
      {"BMP3, the 40-byte header", "-compress none", "BMP3:out3.bmp"},
      {"default BMP, the 124-byte header", "-compress none", "out.bmp"},
      {"BMP2, the 12-byte OS/2 header", "", "BMP2:out2.bmp"},
      // Left to itself convert packs 256-colour pictures as RLE8.
      {"BMP3 compressed, as convert does by default", "", "BMP3:rle3.bmp"},
      {"default BMP compressed", "", "rle.bmp"},
      // Plain out.png may come out true colour.
      {"PNG8, a palette PNG whatever the picture", "", "PNG8:out8.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string output = c.output;
    // Drops the format prefix, which convert needs but which is no part of the file name.
    // "BMP3:out3.bmp" has its colon at 4 and gives "out3.bmp"; "out.bmp" has none, and npos + 1
    // wraps to 0, which keeps the whole name.
    const std::filesystem::path file = dir / output.substr(output.find(':') + 1);
    // Run from inside the scratch directory so that the bare names resolve there and no path has
    // to follow the format prefix.
    const CommandResult run = RunCommand("cd " + Quoted(dir) + " && convert in.bmp " + c.options + " " + output);
    // An ASSERT leaves the whole test, not just this case: later cases do not run once one has
    // failed.
    ASSERT_EQ(run.status, 0) << run.output;
    const SheetReport report = Load(file);
    ASSERT_TRUE(report.usable) << report.reason;
    // convert may renumber or shorten the palette, so the pixels are held to
    // their colours, not their indices.
    ExpectSameAsPillow(AsPillowSees(picture), display.palette, *target, kUntouched,
                       {.indices = false, .palette = false});
  }
}

TEST_F(OutsideToolsTest, ImageMagickWritesFewColoursWithFewerBits) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("outside_tools_imagemagick_bits");
  const struct {
    int bits;
    const char* output;
    int written;  // the bits per pixel convert chooses, 0 for its own choice
  } cases[] = {{4, "BMP3:few.bmp", 4}, {1, "two.bmp", 1}, {4, "PNG:few.png", 0}, {4, "BMP3:rle.bmp", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const Picture few = Fewer(picture, c.bits);
    // Overwrites the previous case's input, as each case needs a picture of its own depth, so the
    // conversion and load must follow before the next round.
    WriteAll(dir / "in.bmp", EncodeBmp(few));
    // The RLE case is picked out below by its output name, so renaming that entry in the table
    // means changing the comparison too. The other branch is a single space because it also
    // separates in.bmp from the output.
    const std::string output = c.output;
    // -compress RLE on the last: convert packs 16 colours as RLE8, not RLE4.
    const std::string options = output == "BMP3:rle.bmp" ? " -compress RLE " : " ";
    const CommandResult run = RunCommand("cd " + Quoted(dir) + " && convert in.bmp" + options + output);
    ASSERT_EQ(run.status, 0) << run.output;
    const SheetReport report = Load(dir / output.substr(output.find(':') + 1));
    ASSERT_TRUE(report.usable) << report.reason;
    // Only a non-zero count is held to. The PNG case has 0 and is checked by its colours alone.
    if (c.written) {
      EXPECT_EQ(report.bitsPerPixel, c.written);
    }
    ExpectSameAsPillow(AsPillowSees(few), display.palette, *target, kUntouched, {.indices = false, .palette = false});
  }
}

TEST_F(OutsideToolsTest, DrawingWithImageMagickMakesTrueColourThatTheAdviceConverts) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const auto dir = ScratchDir("outside_tools_imagemagick_draw");
  WriteAll(dir / "sheet.bmp", EncodeBmp(picture));
  // The new colour takes the picture out of its palette, which gives a file the loader has to
  // refuse. The rest of the test follows the refusal's own advice and loads the result.
  const CommandResult draw =
      RunCommand("cd " + Quoted(dir) + " && convert sheet.bmp -fill red -draw 'rectangle 10,10 20,20' drawn.bmp");
  ASSERT_EQ(draw.status, 0) << draw.output;
  const SheetReport refused = Load(dir / "drawn.bmp");
  // Fatal, because everything below picks the refusal's text apart.
  ASSERT_FALSE(refused.usable);
  // Whether convert writes 24 or 32 bits is left open; the message is then held to whichever
  // number the report gives.
  EXPECT_GE(refused.bitsPerPixel, 24);
  // Compares the first line only; the advice comes on later lines.
  EXPECT_EQ(refused.reason.substr(0, refused.reason.find('\n')),
            "is a " + std::to_string(refused.bitsPerPixel) + "-bit picture: the game needs palette colours.");
  // The command the message gives, as a player would type it.
  const std::size_t at = refused.reason.find("poprange --convert-sheet IN.bmp");
  // Fatal, since substr below would throw if at were npos.
  ASSERT_NE(at, std::string::npos) << refused.reason;
  // Takes the command up to the end of its line. If no newline follows, npos - at is longer than
  // what remains, and substr stops at the end of the text.
  std::string command = refused.reason.substr(at, refused.reason.find('\n', at) - at);
  // The counts are the lengths of the words replaced: 8 for "poprange", 6 for "IN.bmp", 7 for
  // "OUT.bmp". A placeholder absent from the message makes find return npos and replace throw,
  // which fails the test.
  command.replace(0, 8, POPRANGE_EXE);
  command.replace(command.find("IN.bmp"), 6, "drawn.bmp");
  command.replace(command.find("OUT.bmp"), 7, "fixed.bmp");
  // The status carries the exit code in its second byte, as POSIX wait statuses do, so exit code 1
  // arrives as 1 * 256 = 256.
  const CommandResult fix = RunCommand("cd " + Quoted(dir) + " && " + command);
  // 1: written, with findings to mend.
  ASSERT_TRUE(fix.status == 0 || fix.status == 256) << fix.output;
  const SheetReport fixed = Load(dir / "fixed.bmp");
  ASSERT_TRUE(fixed.usable) << fixed.reason;
  // Red where it was drawn, as near as 256 colours come.
  const Rgb6 red = display.palette[target->Bytes()[4 + 320 * 15 + 15]];
  // The byte read is 4 + 320 * 15 + 15 = 4819: pixel (15, 15), the middle of the rectangle,
  // counted after the 4 bytes that precede the pixels. Components go up to 63 here, so full red is
  // near 63, 0, 0. The int casts make a failure print numbers rather than characters.
  EXPECT_TRUE(red.r > 55 && red.g < 8 && red.b < 8) << int{red.r} << " " << int{red.g} << " " << int{red.b};
}

TEST_F(OutsideToolsTest, PillowWritesSheetsThatLoadAndReadsOursTheSame) {
  if (!HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
  const auto dir = ScratchDir("outside_tools_pillow");
  // Pillow writes a sheet from the bare indices and colours...
  WriteAll(dir / "pixels.raw", picture.pixels);
  // Serves twice: as the palette Pillow is given and, at the end of the test, as the palette it
  // should read back from our own file.
  std::vector<uint8_t> colours;
  for (const Colour& c : picture.palette) colours.insert(colours.end(), {c.r, c.g, c.b});
  WriteAll(dir / "palette.raw", colours);
  // The paths go in as arguments rather than into the Python source, so they need quoting for the
  // shell only. An exception in the script ends Python with a non-zero status, which the next line
  // catches.
  const CommandResult run =
      RunCommand(std::string(kSystemPython) +
                 " -c \"import sys; from PIL import Image; "
                 "im = Image.frombytes('P', (320, 200), open(sys.argv[1], 'rb').read()); "
                 "im.putpalette(open(sys.argv[2], 'rb').read()); im.save(sys.argv[3], 'BMP')\" " +
                 Quoted(dir / "pixels.raw") + " " + Quoted(dir / "palette.raw") + " " + Quoted(dir / "pillow.bmp"));
  ASSERT_EQ(run.status, 0) << run.output;
  const SheetReport report = Load(dir / "pillow.bmp");
  ASSERT_TRUE(report.usable) << report.reason;
  // With the default options indices and palette are held as well as colours, unlike in the
  // ImageMagick tests: Pillow was given the indices and has no cause to renumber them.
  ExpectSameAsPillow(AsPillowSees(picture), display.palette, *target, kUntouched, {});

  // ...and reads the test's own writer as the loader does, so the other
  // tests' fixtures are what they claim to be.
  BmpLayout topDown;
  topDown.topDown = true;
  // An odd width makes row padding matter: at 8 bits a row of 125 pixels is filled up to 128
  // bytes, and a reader that skipped this would slant the picture.
  const Picture odd = PatternPicture(125, 30, 5);
  WriteAll(dir / "ours.bmp", EncodeBmp(picture));
  WriteAll(dir / "ours_topdown_odd.bmp", EncodeBmp(odd, topDown));
  const std::vector<PillowPicture> pil = ReadWithPillow({dir / "ours.bmp", dir / "ours_topdown_odd.bmp"}, dir);
  // Fatal, because the lines below index both entries, in the order the files were passed.
  ASSERT_EQ(pil.size(), 2u);
  EXPECT_EQ(pil[0].indices, picture.pixels);
  EXPECT_EQ(pil[1].indices, odd.pixels);
  EXPECT_EQ(pil[0].palette, colours);
}

TEST_F(OutsideToolsTest, PillowSavesPalettePngsThatLoadIndexForIndex) {
  if (!HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
  const auto dir = ScratchDir("outside_tools_pillow_png");
  const struct {
    const char* what;
    int bits;
    // Pasted straight after 'PNG' inside the save call, so a non-empty entry starts with its own
    // comma: ", bits=4" gives save(sys.argv[3], 'PNG', bits=4).
    const char* options;  // for Image.save
  } cases[] = {
      {"8 bits", 8, ""},
      {"4 bits", 4, ", bits=4"},
      {"1 bit", 1, ", bits=1"},
      {"a transparency chunk, which the game does not use", 8, ", transparency=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fewer colours are needed before Pillow can pack them: the indices must fit the depth, below
    // 16 for 4 bits and below 2 for 1 bit.
    const Picture p = c.bits < 8 ? Fewer(picture, c.bits) : picture;
    WriteAll(dir / "pixels.raw", p.pixels);
    std::vector<uint8_t> colours;
    for (const Colour& k : p.palette) colours.insert(colours.end(), {k.r, k.g, k.b});
    WriteAll(dir / "palette.raw", colours);
    const CommandResult run = RunCommand(std::string(kSystemPython) +
                                         " -c \"import sys; from PIL import Image; "
                                         "im = Image.frombytes('P', (320, 200), open(sys.argv[1], 'rb').read()); "
                                         "im.putpalette(open(sys.argv[2], 'rb').read()); im.save(sys.argv[3], 'PNG'" +
                                         c.options + ")\" " + Quoted(dir / "pixels.raw") + " " +
                                         Quoted(dir / "palette.raw") + " " + Quoted(dir / "sheet.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    const SheetReport report = Load(dir / "sheet.png");
    ASSERT_TRUE(report.usable) << report.reason;
    // Shows that the bits option took effect; otherwise the small depths would pass as 8-bit files
    // without being tested.
    EXPECT_EQ(report.bitsPerPixel, c.bits);
    ExpectSameAsPillow(AsPillowSees(p), display.palette, *target, kUntouched, {});
  }
}

}  // namespace
}  // namespace poprange
