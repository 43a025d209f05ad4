/*
 * Checks SheetMismatch: equal digests give an empty text, and different ones a message that puts
 * the recording's digest after "another sheet" and the loaded file's digest after its path, so the
 * two cannot be swapped unnoticed.
 */
#include "replay/recording_header.hpp"

#include <gtest/gtest.h>

namespace poprange {
namespace {

const Sha256Digest kSheet = Sha256Of("the sheet");
const std::string kSheetHex = Sha256Hex(kSheet);

TEST(RecordingHeader, AnotherSheetIsNamedWithBothDigestsAndTheFile) {
  RecordingHeader header;
  header.sheet = kSheet;
  EXPECT_EQ(SheetMismatch(header, kSheet, "gfx/RANGE.bmp"), "");
  const std::string other = Sha256Hex(Sha256Of("another sheet"));
  const std::string message = SheetMismatch(header, Sha256Of("another sheet"), "gfx/RANGE.bmp");
  EXPECT_NE(message.find("another sheet (SHA-256 " + kSheetHex + ")"), std::string::npos) << message;
  EXPECT_NE(message.find("gfx/RANGE.bmp (SHA-256 " + other + ")"), std::string::npos) << message;
}

}  // namespace
}  // namespace poprange
