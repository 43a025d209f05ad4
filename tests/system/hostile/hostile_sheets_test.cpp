// PNG sheets made to hurt a reader, through the real binary: chunks that
// claim gigabytes, text that inflates without end, a picture whose data goes
// on inflating far past its last row. Each is refused or played at once, in
// a few megabytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <functional>

#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using testing::ChildEnd;
using Bytes = std::string;

void Put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

// A chunk whose stated length may be a lie; the checksum is over what is there.
Bytes Chunk(const char* type, const Bytes& data, std::optional<uint32_t> length = std::nullopt) {
  Bytes out;
  Put32(out, length.value_or(static_cast<uint32_t>(data.size())));
  const Bytes body = type + data;
  out += body;
  Put32(out,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

const Bytes kSignature = "\x89PNG\r\n\x1a\n";

// What the game may take for one of these, the file held in memory included;
// AddressSanitizer's shadow and quarantine take several times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMemoryKb = 512 * 1024;
#else
constexpr long kMemoryKb = 80 * 1024;
#endif

// 320 x 200, 8-bit palette, with the test sheet's palette.
Bytes Head() {
  Bytes ihdr;
  Put32(ihdr, 320);
  Put32(ihdr, 200);
  ihdr += Bytes("\x08\x03\x00\x00\x00", 5);
  const auto rgb = testing::TestSheetPalette();
  return kSignature + Chunk("IHDR", ihdr) + Chunk("PLTE", Bytes(rgb.begin(), rgb.end()));
}

// A zlib stream of start, then `zeroMegabytes` of zeros more, each megabyte
// one fully flushed block of the same few bytes.
Bytes Inflating(const Bytes& start, int zeroMegabytes) {
  z_stream z{};
  deflateInit(&z, 9);
  Bytes out(1 << 20, '\0');
  auto run = [&](const Bytes& in, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    Bytes produced;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      produced.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
    return produced;
  };
  Bytes stream = run(start, Z_FULL_FLUSH);
  if (zeroMegabytes > 0) {
    const Bytes megabyte = run(Bytes(1 << 20, '\0'), Z_FULL_FLUSH);
    for (int i = 0; i < zeroMegabytes; ++i) stream += megabyte;
  }
  stream += run({}, Z_FINISH);
  deflateEnd(&z);
  return stream;
}

// The test sheet's rows, unfiltered.
Bytes SheetRows() {
  const auto px = testing::TestSheetPixels();
  Bytes raw;
  for (int y = 0; y < 200; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(px.data()) + y * 320, 320);
  }
  return raw;
}

TEST(HostileSheets, PngsMadeToHurtAreRefusedOrPlayedAtOnceInLittleMemory) {
  auto rows = [] { return Chunk("IDAT", Inflating(SheetRows(), 0)); };
  auto end = [] { return Chunk("IEND", ""); };
  // A zTXt chunk whose text inflates to four gigabytes.
  auto zTxt = [] { return Chunk("zTXt", Bytes("Comment\0\0", 9) + Inflating({}, 4096)); };
  // Suggested palettes of 60,000 entries each, 28 of them.
  auto sPlt = [] {
    Bytes chunks;
    for (int i = 0; i < 28; ++i)
      chunks += Chunk("sPLT", "p" + std::to_string(i) + Bytes("\0\x08", 2) + Bytes(60000 * 6, '\x01'));
    return chunks;
  };
  const struct {
    const char* what;
    std::function<Bytes()> file;
    int status;  // 0: the sheet plays; 1: refused
  } cases[] = {
      // 57 bytes: a text chunk that says it holds 2 GB, and nothing after.
      {"a huge iTXt length",
       [] { return kSignature + Chunk("IHDR", Head().substr(16, 13)) + Chunk("iTXt", "ab", 0x7ffffff0u); }, 1},
      {"a zTXt bomb before the rows", [&] { return Head() + zTxt() + rows() + end(); }, 0},
      {"a zTXt bomb after the rows", [&] { return Head() + rows() + zTxt() + end(); }, 0},
      {"many large sPLT chunks", [&] { return Head() + sPlt() + rows() + end(); }, 0},
      // 15 MB that inflate to 15 GB, all of it after the picture's last
      // row, in chunks of 8 KB as encoders write them.
      {"data inflating far past the rows",
       [&] {
         const Bytes data = Inflating(SheetRows(), 15000);
         Bytes file = Head();
         for (std::size_t at = 0; at < data.size(); at += 8192) file += Chunk("IDAT", data.substr(at, 8192));
         return file + end();
       },
       0},
      {"the rows alone", [&] { return Head() + rows() + end(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = testing::ScratchDir("hostile/png");
    fs::create_directories(dir / "gfx");
    // Made and let go before the game starts, which counts this process's
    // memory as its own until it replaces it.
    std::ofstream(dir / "gfx" / "T.png", std::ios::binary) << c.file();
    std::ofstream(dir / "play.txt") << "clock 36000.5\nstep 1\nthen key space\nthen key space\n";
    const ChildEnd run = testing::RunToEnd(
        {POPRANGE_EXE, "--headless", "--script", (dir / "play.txt").string(), "--data", dir.string(), "T"},
        {.dir = dir.string(), .timeout = std::chrono::seconds(30)});
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    if (c.status == 1) {
      EXPECT_EQ(run.err.rfind("The file T.png ", 0), 0u) << run.err;
    }
    // The file itself, a few megabytes, and no more.
    EXPECT_LT(run.maxRssKb, kMemoryKb);
  }
}

}  // namespace
}  // namespace poprange
