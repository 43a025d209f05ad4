// Writes the seed corpora: a few small files of each kind, good and broken,
// so that the fuzzers start from every path the readers have.
//   fuzz_make_corpus fuzz/corpus
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/bmp_writer.hpp"
#include "scores/score_file.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void Write(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
}
void Write(const fs::path& path, const Bytes& b) { Write(path, b.data(), b.size()); }
void Write(const fs::path& path, const std::string& s) { Write(path, s.data(), s.size()); }

void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

Bytes Sheet(int w, int h) {
  std::vector<uint8_t> px(static_cast<std::size_t>(w * h));
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 + 1);
  std::array<uint8_t, poprange::kBmpPaletteBytes> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
  return poprange::EncodeBmp(w, h, px, rgb);
}

// The short OS/2 form: 12-byte header with 16-bit sizes, 3-byte colours.
Bytes CoreSheet(int w, int h) {
  const std::size_t stride = static_cast<std::size_t>((w + 3) / 4 * 4);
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
  for (std::size_t i = 26; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 3);
  return b;
}

// A longer Windows header: the 40-byte one's fields followed by masks and
// colour space, with the table and pixels moved along.
Bytes LongHeaderSheet(int w, int h, uint32_t headerBytes) {
  const Bytes base = Sheet(w, h);
  Bytes b(base.begin(), base.begin() + 54);
  b.resize(14 + headerBytes, 0);
  b.insert(b.end(), base.begin() + 54, base.end());
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, 14 + headerBytes + 1024);
  Put32(b, 14, headerBytes);
  return b;
}

void Sheets(const fs::path& dir) {
  Write(dir / "tiny_4x2.bmp", Sheet(4, 2));
  Write(dir / "padded_3x3.bmp", Sheet(3, 3));
  Write(dir / "strip_320x4.bmp", Sheet(320, 4));
  Bytes topDown = Sheet(5, 3);
  Put32(topDown, 22, static_cast<uint32_t>(-3));
  Write(dir / "top_down_5x3.bmp", topDown);
  Bytes fewColours = Sheet(4, 4);
  Put32(fewColours, 46, 16);
  Write(dir / "colours_used_16.bmp", fewColours);
  Bytes noOffset = Sheet(4, 2);
  Put32(noOffset, 10, 0);
  Write(dir / "pixel_offset_0.bmp", noOffset);
  Write(dir / "core_6x2.bmp", CoreSheet(6, 2));
  Write(dir / "v5_header_4x2.bmp", LongHeaderSheet(4, 2, 124));
  Bytes rle = Sheet(4, 2);
  Put32(rle, 30, 1);
  Write(dir / "rle8.bmp", rle);
  Bytes deep = Sheet(4, 2);
  Put16(deep, 28, 24);
  Write(dir / "bits_24.bmp", deep);
  Bytes cut = Sheet(8, 8);
  cut.resize(cut.size() - 9);
  Write(dir / "cut_short.bmp", cut);
}

void Tables(const fs::path& dir) {
  using poprange::HighScoreTable;
  Write(dir / "default.dat", poprange::FormatScoreTable(poprange::DefaultScoreTable()));
  HighScoreTable t = poprange::DefaultScoreTable();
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
  Write(dir / "one_line.dat", std::string("A,1,B,2,C,3,D,4,E,5,F,6,G,7,H,8,I,9,J,10\r\n"));
  Write(dir / "out_of_range.dat", std::string("A\r\n 40000 \r\n") + mixed);
  Write(dir / "cut.dat", mixed.substr(0, mixed.size() / 2));
}

void Scripts(const fs::path& dir) {
  Write(dir / "example.txt",
        std::string("seed 1\nat 0 mouse 320 100\nat 30 buttons left\nat 200 buttons both\nat 400 buttons none\n"
                    "then key enter\nthen type ALICE\nthen key enter\nthen key space\n"));
  Write(dir / "every_line.txt",
        std::string("# every kind of line\nseed 4294967295\nclock 86399.5\nstart 86399.75\nstep 0.033333333333333333\n"
                    "at 3 mouse 639 199\nat 5 buttons right\nat 7 key esc\nat 7 type Hi, you\n"
                    "at 9 clock 1.5 1.75 1e2\nat 9000000 key backspace\nthen key space\nthen type A B\n"));
  Write(dir / "crlf.txt", std::string("seed 7\r\nat 1 key #\r\n\r\n  then key enter  \r\n"));
  Write(dir / "bad_line.txt", std::string("seed 1\nat -1 key esc\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  Sheets(root / "sheet");
  Tables(root / "score_table");
  Scripts(root / "script");
  return 0;
}
