// Writes the seed corpora: a few small files of each kind, good and broken,
// so that the fuzzers start from every path the readers have.
//   fuzz_make_corpus fuzz/corpus
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "graphics/bmp_writer.hpp"
#include "replay/recording_file.hpp"
#include "scores/score_file.hpp"
#include "script/script.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Makes the folders above the file and replaces a file of the same name. A failed open or write is
// only reported on standard error, so the seeds after it are still written.
void Write(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
}
void Write(const fs::path& path, const Bytes& b) { Write(path, b.data(), b.size()); }
void Write(const fs::path& path, const std::string& s) { Write(path, s.data(), s.size()); }

// Overwrites four bytes already in b, lowest byte first as BMP headers hold them: 54 becomes 54,
// 0, 0, 0. The buffer must reach at least at + 4, since nothing here grows it.
void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Only the low 16 bits of v are kept; the two bytes must already exist.
void Put16(Bytes& b, std::size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The well-formed 8-bit BMP that most broken seeds start from: callers patch one header field at
// its fixed offset and leave the rest alone. Pixel values wrap at 256, so pixel 0 is 1, pixel 1 is
// 38 and pixel 7, at 260, is 4.
Bytes Sheet(int w, int h) {
  std::vector<uint8_t> px(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 + 1);
  std::array<uint8_t, poprange::kBmpPaletteBytes> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
  return poprange::EncodeBmp(w, h, px, rgb);
}

// The short OS/2 form: 12-byte header with 16-bit sizes, 3-byte colours.
Bytes CoreSheet(int w, int h) {
  // One byte per pixel, each row rounded up to four bytes: a width of 6 gives 9 / 4 * 4 = 8.
  const std::size_t stride = static_cast<std::size_t>((w + 3) / 4 * 4);
  // 768 is 256 colours of three bytes. For 6 x 2 the file is 14 + 12 + 768 + 16 = 810 bytes.
  Bytes b(14 + 12 + 768 + stride * static_cast<std::size_t>(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, 14 + 12 + 768);
  Put32(b, 14, 12);
  Put16(b, 18, static_cast<uint32_t>(w));
  Put16(b, 20, static_cast<uint32_t>(h));
  Put16(b, 22, 1);
  Put16(b, 24, 8);
  // Starts just past the two headers, so the colours, pixels and row padding are filled without
  // touching the fields set above.
  for (std::size_t i = 26; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 3);
  return b;
}

// A longer Windows header: the 40-byte one's fields followed by masks and
// colour space, with the table and pixels moved along.
Bytes LongHeaderSheet(int w, int h, uint32_t headerBytes) {
  const Bytes base = Sheet(w, h);
  // 54 is the 14-byte file header plus the 40-byte one. headerBytes must be at least 40, or the
  // resize would cut fields off instead of adding zeros.
  Bytes b(base.begin(), base.begin() + 54);
  b.resize(14 + headerBytes, 0);
  b.insert(b.end(), base.begin() + 54, base.end());
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  // The pixels follow the longer header and 256 four-byte colours: with 124 header bytes they
  // start at 14 + 124 + 1024 = 1162.
  Put32(b, 10, 14 + headerBytes + 1024);
  Put32(b, 14, headerBytes);
  return b;
}

// A palette BMP of 1, 2, 4 or 8 bits with a full table, rows packed and padded.
Bytes PackedSheet(int w, int h, int bits) {
  const std::size_t entries = std::size_t{1} << bits;
  // Bits per row rounded up to whole 32-bit words: 9 pixels of 1 bit take 40 / 32 * 4 = 4 bytes,
  // and 7 pixels of 4 bits take 59 / 32 * 4 = 4.
  const std::size_t stride = (static_cast<std::size_t>(w * bits) + 31) / 32 * 4;
  // Four bytes per colour: the pixels start at 62 for 1 bit and at 1078 for 8.
  const std::size_t pixelsAt = 14 + 40 + 4 * entries;
  Bytes b(pixelsAt + stride * static_cast<std::size_t>(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(pixelsAt));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(bits));
  Put32(b, 46, static_cast<uint32_t>(entries));
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 11 + 3);
  return b;
}

// A run-length encoded BMP of w x h holding exactly these codes.
Bytes RleSheet(int w, int h, int bits, const Bytes& codes) {
  // Any depth but 8 is built as 4 bits, the two depths BMP run-length codes exist for.
  Bytes b = PackedSheet(w, h, bits == 8 ? 8 : 4);
  // Finds the start of the pixels by taking the rows off the end, so the row size must be worked
  // out just as PackedSheet does. For 6 x 3 at 8 bits, 1102 - 8 * 3 = 1078.
  const std::size_t at = b.size() - ((static_cast<std::size_t>(w * bits) + 31) / 32 * 4) * static_cast<std::size_t>(h);
  b.resize(at);
  b.insert(b.end(), codes.begin(), codes.end());
  // Set again after the codes are in, because PackedSheet stored the size with unpacked rows.
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  // In a BMP header compression 1 means 8-bit run lengths and 2 means 4-bit ones.
  Put32(b, 30, bits == 8 ? 1 : 2);
  Put32(b, 34, static_cast<uint32_t>(codes.size()));
  return b;
}

// Appends, highest byte first as PNG wants it, where Put32 overwrites in the opposite order.
void PutBig32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length. That is why start is taken after the length is written.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(png, static_cast<uint32_t>(crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start))));
}

struct PngSeed {
  int width = 6, height = 4, depth = 8;
  int colourType = 3;  // 3 palette, 2 RGB, 0 grey
  bool interlaced = false;
  int colours = 0;  // PLTE entries, 0 for none
  // One alpha per palette colour from colour 0 on; colours past its end are opaque. Empty leaves
  // the tRNS chunk out.
  Bytes transparency;
};

// Pixel (x, y) of every seed picture, within its depth.
uint8_t SeedPixel(int x, int y, int depth) { return static_cast<uint8_t>((x * 3 + y * 5 + 1) & ((1 << depth) - 1)); }

// The filtered rows of the picture, or of each of Adam7's seven passes.
Bytes PngRows(const PngSeed& s) {
  struct Pass {
    int x0, y0, dx, dy;
  };
  const Pass whole[] = {{0, 0, 1, 1}};
  // Each pass gives its first column and row, then its steps across and down; together the seven
  // visit each pixel once.
  const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  const int channels = s.colourType == 2 ? 3 : 1;
  Bytes raw;
  for (const Pass& p : s.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole)) {
    for (int y = p.y0; y < s.height; y += p.dy) {
      Bytes row;
      // Counts bits across the whole row, channels included, so samples pack on from one pixel to
      // the next.
      int bit = 0;
      for (int x = p.x0; x < s.width; x += p.dx)
        for (int c = 0; c < channels; ++c, bit += s.depth) {
          // A new byte starts at each multiple of 8. The depths used divide 8, so no sample
          // straddles two bytes: at depth 4 the first is shifted left by 4 and the second by 0.
          if (bit % 8 == 0) row.push_back(0);
          row.back() = static_cast<uint8_t>(row.back() | SeedPixel(x, y, s.depth) << (8 - s.depth - bit % 8));
        }
      // A pass without columns has no rows in the stream, not even filter bytes. A picture 4 wide,
      // for instance, has nothing in the second pass, which starts at column 4.
      if (row.empty()) continue;
      raw.push_back(0);  // no filter
      raw.insert(raw.end(), row.begin(), row.end());
    }
  }
  return raw;
}

// Chunk order matters: IHDR comes first, tRNS goes after PLTE and before IDAT, and IEND closes the
// file.
Bytes Png(const PngSeed& s) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, static_cast<uint32_t>(s.width));
  PutBig32(header, static_cast<uint32_t>(s.height));
  header.insert(header.end(), {static_cast<uint8_t>(s.depth), static_cast<uint8_t>(s.colourType), 0, 0,
                               static_cast<uint8_t>(s.interlaced ? 1 : 0)});
  Chunk(png, "IHDR", header);
  if (s.colours > 0) {
    Bytes palette;
    for (int k = 0; k < 3 * s.colours; ++k) palette.push_back(static_cast<uint8_t>(k * 29));
    Chunk(png, "PLTE", palette);
  }
  if (!s.transparency.empty()) Chunk(png, "tRNS", s.transparency);
  const Bytes raw = PngRows(s);
  // compressBound gives the worst case, so the buffer is large enough; compress2 then puts the
  // real length in packedSize, and the resize drops the unused tail.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

void RunLengthAndPngSheets(const fs::path& dir) {
  Write(dir / "bits_1_9x3.bmp", PackedSheet(9, 3, 1));
  Write(dir / "bits_2_5x2.bmp", PackedSheet(5, 2, 2));
  Write(dir / "bits_4_7x3.bmp", PackedSheet(7, 3, 4));
  // Every code once: counted run, absolute run with its padding, end of
  // line, a move, end of picture.
  Write(dir / "rle8_codes.bmp", RleSheet(6, 3, 8, {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 1}));
  // A run of five alternates 1 and 2, then the line ends. Five literal pixels 3 to 7 fill two and
  // a half bytes, and a zero pads them to an even count. The move goes one right and one up before
  // the end code.
  Write(dir / "rle4_codes.bmp", RleSheet(7, 3, 4, {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 1, 1, 0, 1}));
  // A run of five in a row of four, one pixel too many.
  Write(dir / "rle8_past_edge.bmp", RleSheet(4, 2, 8, {5, 1, 0, 1}));
  // Fills one row and half the next, then stops without an end-of-picture code.
  Write(dir / "rle8_no_end.bmp", RleSheet(4, 2, 8, {4, 1, 0, 0, 2, 2}));
  Write(dir / "png_8.png", Png({.colours = 200}));
  Write(dir / "png_4.png", Png({.depth = 4, .colours = 16}));
  Write(dir / "png_2.png", Png({.width = 9, .depth = 2, .colours = 4}));
  Write(dir / "png_1_interlaced.png", Png({.width = 11, .height = 9, .depth = 1, .interlaced = true, .colours = 2}));
  // Pixels reach 8 * 3 + 8 * 5 + 1 = 65, so some name colours past the 20 in the palette. The two
  // alphas make colour 0 clear and colour 1 half clear.
  Write(dir / "png_8_interlaced_trns.png",
        Png({.width = 9, .height = 9, .interlaced = true, .colours = 20, .transparency = {0, 128}}));
  // Three colours for 4-bit pixels: pixel (1, 0) is already 4, past the table.
  Write(dir / "png_short_palette.png", Png({.depth = 4, .colours = 3}));
  Write(dir / "png_rgb.png", Png({.colourType = 2}));
  Write(dir / "png_grey.png", Png({.colourType = 0}));
}

void Sheets(const fs::path& dir) {
  RunLengthAndPngSheets(dir);
  Write(dir / "tiny_4x2.bmp", Sheet(4, 2));
  Write(dir / "padded_3x3.bmp", Sheet(3, 3));
  Write(dir / "strip_320x4.bmp", Sheet(320, 4));
  Bytes topDown = Sheet(5, 3);
  // A negative height marks rows stored from the top down; the rows themselves stay as they were.
  Put32(topDown, 22, static_cast<uint32_t>(-3));
  Write(dir / "top_down_5x3.bmp", topDown);
  Bytes fewColours = Sheet(4, 4);
  // Claims 16 colours, though the second pixel is 38.
  Put32(fewColours, 46, 16);
  Write(dir / "colours_used_16.bmp", fewColours);
  Bytes noOffset = Sheet(4, 2);
  Put32(noOffset, 10, 0);
  Write(dir / "pixel_offset_0.bmp", noOffset);
  Write(dir / "core_6x2.bmp", CoreSheet(6, 2));
  Write(dir / "v5_header_4x2.bmp", LongHeaderSheet(4, 2, 124));
  Bytes rle = Sheet(4, 2);
  // Labels plain pixels as run-length codes, so a reader that follows the label takes pixel values
  // for counts and colours.
  Put32(rle, 30, 1);
  Write(dir / "rle8.bmp", rle);
  Bytes deep = Sheet(4, 2);
  // Claims three bytes a pixel where the rows hold one.
  Put16(deep, 28, 24);
  Write(dir / "bits_24.bmp", deep);
  Bytes cut = Sheet(8, 8);
  // Takes off the last eight-byte row and one byte of the row before it.
  cut.resize(cut.size() - 9);
  Write(dir / "cut_short.bmp", cut);
}

void Tables(const fs::path& dir) {
  using poprange::HighScoreTable;
  Write(dir / "default.dat", poprange::FormatScoreTable(poprange::DefaultScoreTable()));
  HighScoreTable t = poprange::DefaultScoreTable();
  // Names that test quoting and trimming: commas, quotes, outer spaces, an empty name and a
  // two-byte UTF-8 letter. The scores beside them run from one end of int16_t to the other, with a
  // tie at 0.
  const char* names[] = {"ALICE", "Smith, J", "", "  padded ", "Bob \"Ace\" Smith", "\xc3\x85SA", "x", "Y Z", "-", "9"};
  const int16_t scores[] = {32767, 900, 800, 700, 150, 30, 0, 0, -30, -32768};
  for (std::size_t k = 0; k < 10; ++k) {
    t.highNames[k] = names[k];
    t.highScores[k] = scores[k];
  }
  const std::string mixed = poprange::FormatScoreTable(t);
  Write(dir / "mixed.dat", mixed);
  std::string lf;
  for (char c : mixed)
    if (c != '\r') lf += c;
  Write(dir / "lf_only.dat", lf);
  // All ten name and score pairs on one line, parted only by commas.
  Write(dir / "one_line.dat", std::string("A,1,B,2,C,3,D,4,E,5,F,6,G,7,H,8,I,9,J,10\r\n"));
  // 40000 does not fit an int16_t, whose top is 32767; a full table follows the bad entry.
  Write(dir / "out_of_range.dat", std::string("A\r\n 40000 \r\n") + mixed);
  Write(dir / "cut.dat", mixed.substr(0, mixed.size() / 2));
}

void Scripts(const fs::path& dir) {
  Write(dir / "example.txt",
        std::string("seed 1\nat 0 mouse 320 100\nat 30 buttons left\nat 200 buttons both\nat 400 buttons none\n"
                    "then key enter\nthen type ALICE\nthen key enter\nthen key space\n"));
  // The seed is the largest 32-bit value, and the clock and start lie within a second of midnight
  // at 86400.
  Write(dir / "every_line.txt",
        std::string("# every kind of line\nseed 4294967295\nclock 86399.5\nstart 86399.75\nstep 0.033333333333333333\n"
                    "at 3 mouse 639 199\nat 5 buttons right\nat 7 key esc\nat 7 type Hi, you\n"
                    "at 9 clock 1.5 1.75 1e2\nat 9000000 key backspace\nthen key space\nthen type A B\n"));
  Write(dir / "crlf.txt", std::string("seed 7\r\nat 1 key #\r\n\r\n  then key enter  \r\n"));
  Write(dir / "bad_line.txt", std::string("seed 1\nat -1 key esc\n"));
}

// A recording as the game writes one: the header, the start, a clock and
// mouse line each frame, checks, the end and the waits after it.
std::string RecordingText(int frames, bool header) {
  // frames must be at least 1, as the end line names frame frames - 1.
  std::string text = "# poprange game\n";
  if (header)
    text += "version 1.0.0\ntheme RANGE\nplayed 2026-12-20T14:05:09\nsheet " + std::string(64, 'a') + "\n" +
            "table 900 \"Smith, J\"\ntable 800 \"\"\ntable 700 \"A\"\ntable 600 \"B\"\ntable 500 \"C\"\n"
            "table 400 \"D\"\ntable 300 \"E\"\ntable 200 \"F\"\ntable 100 \"G\"\ntable 0 \"XXXXXXXX\"\n";
  text += "seed 2024\nclock 35991.3203125\nstart 36001.3203125\n";
  char reading[32];
  for (int f = 0; f < frames; ++f) {
    const std::string at = "at " + std::to_string(f) + " ";
    // Frame f reads f / 30 seconds after the start, rounded to float: frame 30 is one second on.
    // The text is copied into a string because the next frame reuses the buffer.
    const std::string r(poprange::RealText(static_cast<float>(36001.3203125 + f / 30.0), reading));
    text += at + "clock " + r + " " + r + "\n";
    if (f % 4 == 0) text += at + "mouse " + std::to_string(f * 7 % 640) + " " + std::to_string(f * 3 % 200) + "\n";
    // Presses at frames 2, 11, 20 and so on, each released one frame later.
    if (f % 9 == 2) text += at + "buttons left\n";
    if (f % 9 == 3) text += at + "buttons none\n";
    if (f % 10 == 0) text += at + "check 0 4f2bdb7e\n";
  }
  text += "end " + std::to_string(frames - 1) + " time\nthen key J\nthen key enter\nthen key space\n";
  return text;
}

// Every kind of recording: plain and compressed, with and without the
// header, cut short, and what no game holds.
void Recordings(const fs::path& dir) {
  const std::string full = RecordingText(40, true);
  const std::string compressed = poprange::CompressRecording(full);
  Write(dir / "plain.txt", full);
  Write(dir / "compressed.rec", compressed);
  Write(dir / "old_no_header.rec", poprange::CompressRecording(RecordingText(12, false)));
  Write(dir / "cut.rec", compressed.substr(0, compressed.size() / 2));
  Write(dir / "cut_plain.txt", full.substr(0, full.size() / 2));
  Write(dir / "magic_only.rec", std::string("poprange recording 1\n"));
  Write(dir / "impossible.txt", std::string("start 86399\nstep 86399.99999\nend 5000000 time\nat 3 clock 5 4\n"));
}

// Scripts to play: the headless example, recordings, a far clock.
void Plays(const fs::path& dir) {
  Write(dir / "recording.txt", RecordingText(60, true));
  Write(dir / "shots.txt", std::string("seed 3\nat 0 mouse 320 100\nat 2 buttons left\nat 3 buttons none\n"
                                       "at 5 buttons left\nat 40 buttons both\nat 41 buttons right\nat 60 key esc\n"));
  // The clock readings leap far ahead at frame 5 and fall back at frame 6.
  Write(dir / "far_clock.txt", std::string("seed 1\nat 5 clock 80000 36000\nat 6 clock 1 0\n"));
  Write(dir / "fast.txt", std::string("seed 9\nstep 0.00001\nat 0 buttons left\nat 1 mouse 639 199\n"));
}

}  // namespace

// Each kind of seed gets its own folder under DIR. Files of the same names are replaced and others
// there are left alone.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  Sheets(root / "sheet");
  Tables(root / "score_table");
  Scripts(root / "script");
  Recordings(root / "recording");
  Plays(root / "play");
  return 0;
}
