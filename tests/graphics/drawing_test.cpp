/*
 * Holds the drawing routines to simple models of what they should do, on an off-screen image and
 * on the display frame. Most tests copy the current pixels or slot bytes into a vector, apply the
 * expected change there one pixel at a time, make the real call and compare the whole buffer, so
 * stray writes show as well as wrong ones. Image records start with two 16-bit words, the width
 * times 8 and the height, followed by one byte per pixel in rows without padding. The buffers are
 * filled from fixed seeds, so a failure repeats exactly.
 */
#include "graphics/drawing.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

// The screen as a plain byte array of 320 x 200, whatever holds it.
using Screen = std::vector<uint8_t>;

// An image carries 4 header bytes before its pixels and the display frame has none; skipping them
// lets the two be compared directly.
Screen PixelsOf(const ScreenImage& s) { return Screen(s.Bytes() + 4, s.Bytes() + 4 + kScreenPixels); }
Screen PixelsOf(const DisplayFrame& f) { return Screen(f.begin(), f.end()); }

// The sequence depends on the seed alone, and unsigned arithmetic wraps without harm. The top byte
// is taken because the low bits of such a generator repeat after short cycles.
void Scramble(uint8_t* bytes, std::size_t n, uint32_t seed) {
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = static_cast<uint8_t>(seed >> 24);
  }
}

// Nine 32 x 32 slots, as the target and tile banks have.
using Bank = ImageBank<9, 32, 32>;

// A record of w x h in slot n, its pixels scrambled but with plenty of 0s
// and some 44s (300's low 8 bits).
void FillRecord(Bank& bank, int n, int w, int h, uint32_t seed) {
  uint16_t* record = bank.Slot(n);
  record[0] = static_cast<uint16_t>(w * 8);
  record[1] = static_cast<uint16_t>(h);
  uint8_t* px = reinterpret_cast<uint8_t*>(record) + 4;
  // The w * h bytes may outrun the slot. The largest size used, 98 x 48 in slot 1, starts its
  // pixels at byte 1032 and ends at 5736 of the bank's 9252, running over the slots after it; in a
  // late slot it would leave the bank.
  Scramble(px, static_cast<std::size_t>(w * h), seed);
  for (int i = 0; i < w * h; ++i) {
    // A pixel cleared here stays 0, since 0 % 7 is not 1; the next line can turn only the
    // remaining pixels into 44.
    if (px[i] % 3 == 0) px[i] = 0;
    if (px[i] % 7 == 1) px[i] = 44;
  }
}

// Drawing done the slow way, pixel by pixel in the game's rules, to hold
// the clipped row copy to.
void DrawByPixel(const uint8_t* record, int x, int y, int transparent, Screen& screen) {
  // The word is made signed before the division, which truncates toward zero: 0xFFF8 is -8 and
  // gives width -1, so the loops below draw nothing.
  const int w = static_cast<int16_t>(record[0] | record[1] << 8) / 8;
  const int h = static_cast<int16_t>(record[2] | record[3] << 8);
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      const int v = record[4 + w * j + i];
      // The sums are made in int, so a picture placed at 32767 runs on to 32768 and beyond instead
      // of wrapping round to the left edge.
      const int sx = x + i, sy = y + j;
      // v lies in 0 to 255, so a transparent value such as 300 or -1 matches no pixel and the
      // whole picture is opaque.
      if (v != transparent && sx >= 0 && sx <= 319 && sy >= 0 && sy <= 199)
        screen[320 * sy + sx] = static_cast<uint8_t>(v);
    }
}

// Gives each test an off-screen image, a backdrop and a display frame with different contents, so
// that reading from or writing to the wrong one changes the result. The scrambling covers the
// images' header words too, which lets tests notice when a call alters them.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scramble(offScreen->Bytes(), ScreenImage::ByteSize(), 11);
    Scramble(backdrop->Bytes(), ScreenImage::ByteSize(), 12);
    Scramble(display().data(), kScreenPixels, 13);
  }
  DisplayFrame& display() { return machine.display.frame; }
  // Declared before machine because members are built in order and machine is constructed from it.
  HeadlessPlatform platform;
  Machine machine{platform};
  std::unique_ptr<ScreenImage> offScreen = std::make_unique<ScreenImage>();
  std::unique_ptr<ScreenImage> backdrop = std::make_unique<ScreenImage>();
};

TEST_F(DrawingTest, DrawImageMatchesPixelByPixelDrawingAtEveryEdge) {
  struct Size {
    int w, h;
  };
  // The game's picture sizes, and 17 x 3 for a row that is not whole blocks of 16.
  const Size sizes[] = {{32, 32}, {5, 5}, {5, 25}, {8, 8}, {98, 48}, {48, 48}, {17, 3}};
  const int16_t places[][2] = {{0, 0},     {300, -10},  {-10, 190}, {-31, -31}, {319, 199}, {288, 168}, {-32, 0},
                               {320, 0},   {0, 200},    {0, -48},   {-97, 100}, {310, 5},   {150, 198}, {-1, -1},
                               {222, 152}, {-32768, 0}, {32767, 0}, {0, 32767}, {0, -32768}};
  // The last three lie outside a byte, and their low bytes are 44, 255 and 0: cutting the value to
  // 8 bits would wrongly hide pixels.
  const int16_t transparents[] = {0, 44, 255, 300, -1, -256};
  Bank bank;
  for (const Size& s : sizes) {
    FillRecord(bank, 1, s.w, s.h, static_cast<uint32_t>(s.w * 100 + s.h));
    for (const auto& at : places)
      for (const int16_t t : transparents) {
        SCOPED_TRACE(::testing::Message()
                     << s.w << "x" << s.h << " at (" << at[0] << ", " << at[1] << ") transparent " << t);
        // The screen is not reset between cases. Each one draws over what the last left, so the
        // expected pixels are taken afresh just before the call.
        Screen want = PixelsOf(*offScreen);
        // Slot 1 starts 514 words into the bank: 2 of header and 512 for 32 x 32 pixels.
        DrawByPixel(bank.Bytes() + 2 * 514, at[0], at[1], t, want);
        const uint16_t header[2] = {offScreen->words[0], offScreen->words[1]};
        DrawImage(bank, 1, *offScreen, at[0], at[1], t);
        ASSERT_EQ(PixelsOf(*offScreen), want);
        ASSERT_EQ(offScreen->words[0], header[0]);  // drawing never touches the header words
        ASSERT_EQ(offScreen->words[1], header[1]);
      }
  }
}

TEST_F(DrawingTest, DrawImageClipsTheCornerCaseExactly) {
  // 32 x 32 at (300, -10): columns 0-19 and rows 10-31 land at x 300-319, y 0-21.
  Bank bank;
  bank.words[0] = 256;
  bank.words[1] = 32;
  // The values run from 1 to 64, so none is the transparent 0, and odd rows are 32 higher than
  // even ones, which exposes a shift by one row or column.
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) bank.Bytes()[4 + 32 * j + i] = static_cast<uint8_t>(1 + i + 32 * (j % 2));
  std::memset(offScreen->Bytes() + 4, 0, kScreenPixels);
  DrawImage(bank, 0, *offScreen, 300, -10, 0);
  int drawn = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t v = offScreen->Bytes()[4 + 320 * y + x];
      if (x >= 300 && y <= 21) {
        // Screen (300, 0) shows column 0 of row 10, value 1; screen (319, 21) shows column 19 of
        // row 31, value 1 + 19 + 32 = 52.
        EXPECT_EQ(v, 1 + (x - 300) + 32 * ((y + 10) % 2)) << x << "," << y;
        ++drawn;
      } else {
        ASSERT_EQ(v, 0) << x << "," << y;
      }
    }
  EXPECT_EQ(drawn, 20 * 22);
}

TEST_F(DrawingTest, DrawImageTransparency) {
  ImageBank<1, 8, 8> bank;
  bank.words[0] = 24;  // 3 x 1: the pixels 0, 255, 44
  bank.words[1] = 1;
  bank.Bytes()[4] = 0;
  bank.Bytes()[5] = 255;
  bank.Bytes()[6] = 44;
  const struct {
    int16_t transparent;
    uint8_t want[3];
  } cases[] = {
      {0, {9, 255, 44}},                          // 0 leaves the screen as it was; 255 is drawn
      {44, {0, 255, 9}},    {300, {0, 255, 44}},  // outside 0-255: nothing is transparent, not even 300's low byte 44
      {-256, {0, 255, 44}},                       // nor -256's low byte 0
      {-1, {0, 255, 44}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transparent);
    // 9 is not among the picture's pixels, so finding it afterwards means that the pixel was
    // skipped.
    std::memset(offScreen->Bytes() + 4, 9, 3);
    DrawImage(bank, 0, *offScreen, 0, 0, c.transparent);
    EXPECT_EQ(offScreen->Bytes()[4], c.want[0]);
    EXPECT_EQ(offScreen->Bytes()[5], c.want[1]);
    EXPECT_EQ(offScreen->Bytes()[6], c.want[2]);
  }
}

TEST_F(DrawingTest, DrawImageReadsItsHeaderAsSignedWordsWithWidthTruncated) {
  Bank bank;
  Scramble(bank.Bytes(), Bank::ByteSize(), 5);
  const struct {
    uint16_t widthWord, height;
    int w, h;  // what must be drawn
  } cases[] = {
      {64, 2, 8, 2},      {71, 2, 8, 2},  // 71 / 8 = 8
      {7, 5, 0, 0},                       // 7 / 8 = 0
      {0xFFF8, 1, 0, 0},                  // -8: width -1, not 8191
      {0xFFF9, 1, 0, 0},                  // -7 / 8 = 0 toward zero
      {16, 0xFFFF, 0, 0},                 // height -1
      {12, 5, 1, 5},                      // one column; rows one byte apart
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widthWord);
    bank.words[0] = c.widthWord;
    bank.words[1] = c.height;
    Screen want = PixelsOf(*offScreen);
    // For the cases with w or h of 0 this changes nothing, and the draw must leave the screen as
    // it was. For width word 12 the width is 1, so row j is the single byte at 4 + j.
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i) want[320 * (50 + j) + 60 + i] = bank.Bytes()[4 + c.w * j + i];
    DrawImage(bank, 0, *offScreen, 60, 50, -1);  // every pixel opaque
    EXPECT_EQ(PixelsOf(*offScreen), want);
  }
}

TEST_F(DrawingTest, DrawImageOntoTheDisplayLeavesTheTargetAlone) {
  Bank bank;
  FillRecord(bank, 0, 32, 32, 3);
  Screen want = PixelsOf(display());
  // At (295, 180) the picture is clipped to its first 25 columns and 20 rows.
  DrawByPixel(bank.Bytes(), 295, 180, 0, want);
  const Screen targetBefore(offScreen->Bytes(), offScreen->Bytes() + ScreenImage::ByteSize());
  DrawImage(bank, 0, display(), 295, 180, 0);
  EXPECT_EQ(PixelsOf(display()), want);
  EXPECT_EQ(Screen(offScreen->Bytes(), offScreen->Bytes() + ScreenImage::ByteSize()), targetBefore);
}

TEST_F(DrawingTest, CaptureImageWritesTheHeaderAndOnlyTheOnScreenPart) {
  struct Case {
    int16_t x1, y1, x2, y2;
    uint16_t header0, header1;
  };
  // The header follows from the corners alone, before clipping: (x2 - x1) * 8 + 8 and y2 - y1 + 1.
  // A rectangle from 300 to 304 gives 4 * 8 + 8 = 40, and y from 10 to 9 gives height 0.
  const Case cases[] = {
      {0, 0, 31, 31, 256, 32},    {310, 0, 341, 31, 256, 32},  // columns 10-31 of the slot keep what they held
      {-5, -5, 26, 26, 256, 32},  {300, 190, 304, 194, 40, 5},
      {297, 6, 301, 10, 40, 5},   {10, 0, 5, 3, 0xFFE0, 4},  // x2 < x1: header only, (5 - 10) * 8 + 8 = -32
      {0, 10, 7, 9, 64, 0},                                  // y2 < y1
      {400, 0, 431, 31, 256, 32},                            // wholly off screen
  };
  for (const bool fromDisplay : {false, true}) {
    const uint8_t* screen = fromDisplay ? display().data() : offScreen->Bytes() + 4;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << (fromDisplay ? "display " : "image ") << c.x1 << "," << c.y1 << "-" << c.x2
                                        << "," << c.y2);
      Bank bank;
      Scramble(bank.Bytes(), Bank::ByteSize(), 77);
      // The copy spans the whole bank, so the comparison also catches writes into neighbouring
      // slots and into pixels whose source is off screen.
      std::vector<uint8_t> want(bank.Bytes(), bank.Bytes() + Bank::ByteSize());
      const int n = 514;  // slot 1
      // The words are laid out low byte first, as the bank holds them in memory: 0xFFE0 becomes E0
      // FF.
      want[2 * n] = static_cast<uint8_t>(c.header0);
      want[2 * n + 1] = static_cast<uint8_t>(c.header0 >> 8);
      want[2 * n + 2] = static_cast<uint8_t>(c.header1);
      want[2 * n + 3] = static_cast<uint8_t>(c.header1 >> 8);
      // Rows in the slot are spaced by the full requested width, off-screen columns included. In
      // the (-5, -5) case, screen (0, 0) lands at row 5, column 5 of a 32-wide record.
      const int w = c.x2 - c.x1 + 1;
      for (int i = 0; i <= c.x2 - c.x1; ++i)
        for (int j = 0; j <= c.y2 - c.y1; ++j) {
          const int x = c.x1 + i, y = c.y1 + j;
          if (x >= 0 && x < 320 && y >= 0 && y < 200) want[2 * n + 4 + w * j + i] = screen[320 * y + x];
        }
      CaptureImage(bank, 1, fromDisplay ? ConstCanvas(display()) : ConstCanvas(*offScreen), c.x1, c.y1, c.x2, c.y2);
      ASSERT_EQ(std::vector<uint8_t>(bank.Bytes(), bank.Bytes() + Bank::ByteSize()), want);
    }
  }
}

TEST_F(DrawingTest, CaptureImageOfThePartlyOffScreenSlot) {
  // (310, 0)-(341, 31): slot columns 0-9 from screen columns 310-319, 10-31 as they were.
  Bank bank;
  std::memset(bank.Bytes(), 0x5A, Bank::ByteSize());
  CaptureImage(bank, 0, *offScreen, 310, 0, 341, 31);
  // The width is that of the rectangle asked for, 32 * 8, although just 10 columns were on screen.
  EXPECT_EQ(bank.words[0], 256);
  EXPECT_EQ(bank.words[1], 32);
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i)
      ASSERT_EQ(bank.Bytes()[4 + 32 * j + i], i < 10 ? offScreen->Bytes()[4 + 320 * j + 310 + i] : 0x5A)
          << i << "," << j;
}

TEST_F(DrawingTest, CopyScreenBetweenImagesCarriesTheHeader) {
  backdrop->words[0] = 1234;
  backdrop->words[1] = 5678;
  // Copying between images must neither touch the display frame nor show a frame, so both are
  // checked after the call.
  const Screen frameBefore = PixelsOf(display());
  CopyScreen(*backdrop, *offScreen);
  EXPECT_EQ(0, std::memcmp(offScreen->Bytes(), backdrop->Bytes(), ScreenImage::ByteSize()));
  EXPECT_EQ(offScreen->words[0], 1234);
  EXPECT_EQ(PixelsOf(display()), frameBefore);
  EXPECT_EQ(platform.FramesShown(), 0u);
  CopyScreen(*offScreen, *offScreen);  // onto itself: unchanged
  EXPECT_EQ(0, std::memcmp(offScreen->Bytes(), backdrop->Bytes(), ScreenImage::ByteSize()));
}

TEST_F(DrawingTest, CopyScreenToTheDisplayStampsTheHeaderAndShowsThePixels) {
  // Values unlike a real screen header, so that the stamp is visible. It goes into the source
  // image: 320 * 8 = 2560 and 200.
  offScreen->words[0] = 1;
  offScreen->words[1] = 2;
  const Screen backdropBefore(backdrop->Bytes(), backdrop->Bytes() + ScreenImage::ByteSize());
  CopyScreen(*offScreen, display());
  machine.PresentFrame();
  EXPECT_EQ(offScreen->words[0], 2560);
  EXPECT_EQ(offScreen->words[1], 200);
  EXPECT_EQ(PixelsOf(display()), PixelsOf(*offScreen));
  // One frame in total for the copy and the present together.
  EXPECT_EQ(platform.FramesShown(), 1u);
  EXPECT_EQ(Screen(backdrop->Bytes(), backdrop->Bytes() + ScreenImage::ByteSize()), backdropBefore);
}

TEST_F(DrawingTest, PlotPixelClipsAndKeepsTheLowEightBits) {
  const struct {
    int16_t x, y, colour;
    // The index is 320 * y + x: (319, 199) gives 63999 and (10, 1) gives 330. The colours 300, -1
    // and 256 keep their low bytes 44, 255 and 0.
    int byte;  // in the 320 x 200 pixels, -1 when nothing may change
    uint8_t value;
  } cases[] = {
      {320, 5, 1, -1, 0},      {-1, 5, 1, -1, 0},  {5, 200, 1, -1, 0},    {5, -1, 1, -1, 0},
      {319, 199, 7, 63999, 7}, {0, 0, 300, 0, 44}, {10, 1, -1, 330, 255}, {10, 1, 256, 330, 0},
  };
  for (const bool onDisplay : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << (onDisplay ? "display " : "image ") << c.x << "," << c.y << " colour "
                                        << c.colour);
      Screen want = onDisplay ? PixelsOf(display()) : PixelsOf(*offScreen);
      if (c.byte >= 0) want[static_cast<std::size_t>(c.byte)] = c.value;
      // A plot just before pixel 0 would land in the header words of an image, so they are checked
      // apart from the pixels.
      const uint16_t header[2] = {offScreen->words[0], offScreen->words[1]};
      PlotPixel(onDisplay ? Canvas(display()) : Canvas(*offScreen), c.x, c.y, c.colour);
      EXPECT_EQ(onDisplay ? PixelsOf(display()) : PixelsOf(*offScreen), want);
      EXPECT_EQ(offScreen->words[0], header[0]);
      EXPECT_EQ(offScreen->words[1], header[1]);
    }
  }
  PlotPixel(*offScreen, 319, 199, 99);
  // 4 header bytes and pixel index 63999 make 64003.
  EXPECT_EQ(offScreen->Bytes()[64003], 99);  // the last byte of the array
}

// An odd number of pixel bytes is rounded up to a whole word: 5 x 25 is 125 bytes, so 63 words and
// 2 of header make 65. The 514 for 32 x 32 is the slot spacing that the tests above use to find
// slot 1.
TEST(ImageLayoutTest, RecordsTakeWholeWords) {
  EXPECT_EQ(RecordWords(5, 5), 15u);  // 2 header words and 13 of pixels, the last half used
  EXPECT_EQ(RecordWords(32, 32), 514u);
  EXPECT_EQ(RecordWords(5, 25), 65u);
  EXPECT_EQ(RecordWords(8, 8), 34u);
  EXPECT_EQ(RecordWords(98, 48), 2354u);
  EXPECT_EQ(RecordWords(48, 48), 1154u);
  EXPECT_EQ(ScreenImage::ByteSize(), 64004u);
}

}  // namespace
}  // namespace poprange
