#include "facts/crc32.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace poprange {
namespace {

TEST(Crc32, StandardCheckValueAndContinuation) {
  const char check[] = "123456789";
  EXPECT_EQ(Crc32(0, check, 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(Crc32(0, check, 4), check + 4, 5), 0xCBF43926u) << "continued from a part";
  EXPECT_EQ(Crc32(0x12345678u, check, 0), 0x12345678u) << "nothing changes nothing";
}

// The folding kernel takes over from 256 bytes on: every length around its
// block sizes, at every alignment, from a running value, agrees with the
// library's bytewise answer; and copying with it gives the same value and
// a whole copy, touching nothing beyond it.
TEST(Crc32, TheWideKernelGivesTheLibrarysValues) {
  if (!Crc32IsWide()) GTEST_SKIP() << "this processor has no 512-bit carry-less multiplies";
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(70'000 + 64);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  std::vector<std::size_t> sizes = {256, 257, 271, 272, 319, 320, 511, 512, 513, 767, 768, 1000, 64'000, 70'000};
  for (std::size_t n = 240; n < 1100; n += 7) sizes.push_back(n);
  for (const std::size_t size : sizes)
    for (const std::size_t offset : {0, 1, 3, 8, 13, 63}) {
      const uint32_t start = static_cast<uint32_t>(rng());
      const uint32_t want = Crc32ByLibrary(start, bytes.data() + offset, size);
      ASSERT_EQ(Crc32(start, bytes.data() + offset, size), want) << size << " bytes at offset " << offset;
      std::vector<uint8_t> copy(size + 2, 0xA5);
      ASSERT_EQ(Crc32Copy(start, copy.data() + 1, bytes.data() + offset, size), want) << size << " bytes copied";
      ASSERT_TRUE(std::equal(copy.begin() + 1, copy.end() - 1, bytes.begin() + static_cast<std::ptrdiff_t>(offset)));
      ASSERT_EQ(copy.front(), 0xA5);
      ASSERT_EQ(copy.back(), 0xA5);
    }
  const std::vector<uint8_t> zeros(4096, 0), ones(4096, 0xFF);
  EXPECT_EQ(Crc32(0, zeros.data(), zeros.size()), Crc32ByLibrary(0, zeros.data(), zeros.size()));
  EXPECT_EQ(Crc32(0xFFFFFFFFu, ones.data(), ones.size()), Crc32ByLibrary(0xFFFFFFFFu, ones.data(), ones.size()));
}

// A change folded into a kept value gives what hashing the whole message
// again gives: at its start, in its middle, at its very end, one byte or
// many, and over messages long enough to use the high powers of the shift.
TEST(Crc32, AChangeFoldedInMatchesAWholeRecompute) {
  std::mt19937 rng(11);
  std::vector<uint8_t> message(64'000);
  for (uint8_t& b : message) b = static_cast<uint8_t>(rng());
  uint32_t kept = Crc32(0, message.data(), message.size());
  const struct {
    std::size_t at, size;
  } changes[] = {{0, 1}, {0, 320}, {31'999, 5}, {63'999, 1}, {63'680, 320}, {1'600, 1'600}, {0, 64'000}, {17, 0}};
  for (const auto& c : changes) {
    std::vector<uint8_t> before(message.begin() + static_cast<std::ptrdiff_t>(c.at),
                                message.begin() + static_cast<std::ptrdiff_t>(c.at + c.size));
    for (std::size_t i = 0; i < c.size; ++i) message[c.at + i] = static_cast<uint8_t>(rng());
    kept ^= Crc32Change(before.data(), message.data() + c.at, c.size, message.size() - c.at - c.size);
    ASSERT_EQ(kept, Crc32(0, message.data(), message.size())) << c.size << " bytes at " << c.at;
  }
  // A register carried past zeros, against hashing them; and in two steps.
  const std::vector<uint8_t> zeros(1 << 20, 0);
  uint32_t stepped = 0x1234567u;
  for (int i = 0; i < 3; ++i) stepped = ~Crc32(~stepped, zeros.data(), zeros.size());
  EXPECT_EQ(Crc32Extend(0x1234567u, 3u << 20), stepped);
  EXPECT_EQ(Crc32Extend(0x1234567u, 0), 0x1234567u);
  EXPECT_EQ(Crc32Extend(Crc32Extend(0xCAFEu, 5'000'000'000ULL), 7), Crc32Extend(0xCAFEu, 5'000'000'007ULL));
}

}  // namespace
}  // namespace poprange
