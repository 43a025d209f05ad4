/*
 * Checks the SHA-256 code against known digests, whether a message is hashed at once, fed to
 * Update in pieces or read from a file. The hex form must read back to the same digest, and a file
 * that cannot be opened must be named in the error.
 */
#include "replay/sha256.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "test_support.hpp"

namespace poprange {
namespace {

TEST(Sha256, StandardVectorsAndPaddingEdges) {
  struct Case {
    std::string message;
    const char* hex;
  };
  // Padding adds one byte and an 8-byte length to the message. At 55 bytes that makes exactly one
  // 64-byte block, while 56 bytes need a second; 119 and 120 are the same edge one block later.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Either side of the length still fitting in the last block.
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
      {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
      {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Hex(Sha256Of(c.message)), c.hex) << c.message.size() << " bytes";
    // Fed in uneven pieces, across block edges, it comes out the same.
    Sha256 pieces;
    std::string_view rest = c.message;
    // The sizes run 1, 4, 13, 40, 20, 61 and so on. The remainder plus one stays within 1 to 101,
    // so a piece is never empty and the loop comes to an end. The empty message gets no Update at
    // all before Finish.
    for (std::size_t n = 1; !rest.empty(); n = n * 3 % 101 + 1) {
      const std::size_t take = std::min(n, rest.size());
      pieces.Update(rest.substr(0, take));
      rest.remove_prefix(take);
    }
    EXPECT_EQ(Sha256Hex(pieces.Finish()), c.hex) << c.message.size() << " bytes in pieces";
  }
}

TEST(Sha256, HexReadsBackAndRefusesAnythingElse) {
  const Sha256Digest digest = Sha256Of("abc");
  const std::string hex = Sha256Hex(digest);
  EXPECT_EQ(ParseSha256Hex(hex), digest);
  std::string upper = hex;
  // toupper is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ParseSha256Hex(upper), digest);
  // One digit short, one too many, a wrong digit at the right length, blanks at the right length,
  // and nothing.
  const std::string bads[] = {hex.substr(1), hex + "0", hex.substr(0, 63) + "g", std::string(64, ' '), std::string()};
  for (const std::string& bad : bads) EXPECT_FALSE(ParseSha256Hex(bad)) << bad;
}

TEST(Sha256, AFileHashesAsItsBytesAndAMissingOneIsNamed) {
  const auto dir = testing::ScratchDir("sha256_file");
  const std::string bytes(200'000, 'q');  // more than one read of the file
  // The unnamed stream is closed at the end of this statement, so the bytes are in the file before
  // it is hashed.
  std::ofstream(dir / "sheet.bmp", std::ios::binary) << bytes;
  std::string error;
  EXPECT_EQ(Sha256OfFile(dir / "sheet.bmp", error), Sha256Of(bytes));
  EXPECT_FALSE(Sha256OfFile(dir / "none.bmp", error));
  EXPECT_NE(error.find("none.bmp"), std::string::npos) << error;
}

}  // namespace
}  // namespace poprange
