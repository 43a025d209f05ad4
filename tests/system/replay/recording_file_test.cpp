/*
 * Checks how recordings are packed, recognised, unpacked and stored. Scripts from the golden
 * folder, or one recorded by playing a game, go through CompressRecording and come back through
 * DecodeRecording, which must return the same text. Copies damaged at chosen offsets must instead
 * give an error and no script. The last test takes the same path through real files, where
 * WriteRecording reports a problem as text and an empty string means success.
 */
#include "replay/recording_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "system/replay/replay_support.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using testing::ReadText;

const std::filesystem::path kGolden = testing::GoldenDir();

// The temporary stream is closed at the end of the statement, so the bytes are on file before a
// caller reads them back. Binary mode keeps line ends as given.
void Write(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The busy golden game played and recorded as the program records one:
// every frame's clock readings as well as the inputs.
std::string RecordedBusyGame() {
  // Played on the first call only; later calls in the same process copy the stored text. A failed
  // game leaves it empty, which the caller's size check catches.
  static const std::string recording = [] {
    const auto dir = testing::ScratchDir("recording_file_busy");
    testing::WriteTestSheet(dir, "GOLD");
    const auto run =
        replaytest::PlayScript(dir, "GOLD", ReadText(kGolden / "busy.txt"), {}, (dir / "busy.txt").string());
    return run.status == 0 ? ReadText(dir / "busy.txt") : std::string();
  }();
  return recording;
}

TEST(RecordingFile, AWholeBusyGameKeepsUnder15KBAndReadsBackAsItsScript) {
  const std::string script = RecordedBusyGame();
  ASSERT_GT(script.size(), 100'000u) << "the busy game was not recorded";
  const std::string bytes = CompressRecording(script);
  EXPECT_LT(bytes.size(), 15'000u);
  RecordProperty("scriptBytes", std::to_string(script.size()));
  RecordProperty("compressedBytes", std::to_string(bytes.size()));
  const RecordingText back = DecodeRecording(bytes, "busy.rec");
  EXPECT_EQ(back.error, "");
  EXPECT_TRUE(back.compressed);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two scripts of over 100,000 bytes
  // each.
  EXPECT_TRUE(back.script == script);
}

TEST(RecordingFile, SniffingTellsCompressedPlainAndOther) {
  struct Case {
    std::string start;
    RecordingKind kind;
  };
  // Blanks and line ends before the first word are skipped, but the word must be whole and
  // followed by something: "seed 5" counts, while "seedling" and a bare "seed" do not.
  const Case cases[] = {
      {CompressRecording("seed 1\n"), RecordingKind::Compressed},
      {"poprange rec", RecordingKind::Compressed},  // cut short, but one
      {"# poprange 1.0.0 game\nseed 1\n", RecordingKind::Plain},
      {"\r\n\n  \tseed 5\n", RecordingKind::Plain},
      {"at 0 mouse 1 2\n", RecordingKind::Plain},
      {"then key x\n", RecordingKind::Plain},
      {"version 1.0.0\n", RecordingKind::Plain},
      {"seedling\n", RecordingKind::Other},
      {"seed", RecordingKind::Other},
      {"poprange\n", RecordingKind::Other},
      {"\x89PNG\r\n\x1a\n", RecordingKind::Other},
      {std::string("PK\x03\x04", 4), RecordingKind::Other},
      {"", RecordingKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(SniffRecording(c.start), c.kind) << c.start;
}

TEST(RecordingFile, BadBytesAreRefusedWithTheNameAndTheReason) {
  const std::string good = CompressRecording(ReadText(kGolden / "place.txt"));
  // The edits below index up to byte 24, and the flipping loop starts at 27; with 61 bytes it
  // still tries 27, 34, 41, 48 and 55.
  ASSERT_GT(good.size(), 60u);
  std::string badCheck = good, longer = good, later = good, bigger = good, wrongLength = good;
  // XOR changes the byte whatever it held, where a fixed value might happen to match it.
  badCheck.back() = static_cast<char>(badCheck.back() ^ 1);  // the stream's checksum
  longer += "x";
  // Byte 19 is the layout's digit in the first line. The stated length follows in bytes 21 to 24,
  // highest byte last, so 0x7f in byte 24 claims about 2 GB.
  later[19] = '3';
  bigger[24] = '\x7f';  // the stated length, past 128 MB
  wrongLength[21] = static_cast<char>(wrongLength[21] ^ 1);
  // The cap holds against the stream, not only against what it states.
  std::string bomb = CompressRecording(std::string(kMaxRecordingBytes + 1, '\n'));
  // With a stated length of zero, only the unpacked size, one byte over the cap, can give "too
  // large". The cap must therefore be applied before the length is compared, or the answer would
  // be the wrong-length message.
  bomb[21] = bomb[22] = bomb[23] = bomb[24] = 0;
  struct Case {
    std::string bytes;
    const char* says;
  };
  // The cuts fall inside the first line (10), right after the stated length (25), midway, and one
  // byte before the end.
  const Case cases[] = {
      {good.substr(0, 10), "is cut short"},
      {good.substr(0, 25), "is cut short"},
      {good.substr(0, good.size() / 2), "is cut short"},
      {good.substr(0, good.size() - 1), "is cut short"},
      {badCheck, "is damaged: its packed games cannot be unpacked"},
      {longer, "is damaged: it has bytes after its end"},
      {wrongLength, "is damaged: its length is not the one it states"},
      {good.substr(0, 19) + "x\n" + good.substr(21), "is damaged: its first line is not a recording's"},
      {later, "is a recording of a later layout"},
      {bigger, "is too large: it unpacks to more than 128 MB"},
      {bomb, "is too large: it unpacks to more than 128 MB"},
      {"\x89PNG\r\n\x1a\n", "is not a poprange recording"},
      {"", "is empty, not a recording"},
  };
  for (const Case& c : cases) {
    const RecordingText read = DecodeRecording(c.bytes, "game.rec");
    EXPECT_EQ(read.error.rfind("game.rec ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error << "; wanted: " << c.says;
    EXPECT_TRUE(read.script.empty());
  }
  // A flipped byte anywhere in the stream is caught one way or another.
  for (std::size_t at = 27; at < good.size(); at += 7) {
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
    EXPECT_NE(DecodeRecording(flipped, "game.rec").error, "") << "byte " << at;
  }
}

TEST(RecordingFile, AScriptIsSaidCutShortOnlyWhereItsLastLineLostItsEnd) {
  const struct {
    const char* text;
    bool cut;
  } cases[] = {
      {"seed 1\nat 1 jum", true},
      {"seed 1\nat 1 jump\n", false},
      {"junk", false},  // one line of anything: no recording, not a cut one
  };
  for (const auto& c : cases) {
    std::string problem;
    // The problem text is filled in when no recording comes back, and only its wording tells a cut
    // script from a bad one.
    EXPECT_FALSE(ParseRecording(c.text, "game.rec", problem).has_value()) << c.text;
    EXPECT_EQ(problem.find("cut short") != std::string::npos, c.cut) << problem;
  }
}

TEST(RecordingFile, FilesAreWrittenInPlaceAndReadCompressedOrPlain) {
  const auto dir = testing::ScratchDir("recording_file_files");
  const std::string script = ReadText(kGolden / "busy.txt");
  ASSERT_EQ(WriteRecording(dir / "game.rec", script), "");
  EXPECT_FALSE(testing::TemporaryLeftBeside(dir / "game.rec"));
  const RecordingText compressed = ReadRecording(dir / "game.rec");
  EXPECT_EQ(compressed.error, "");
  EXPECT_TRUE(compressed.compressed);
  EXPECT_TRUE(compressed.script == script);

  // Old recordings are plain scripts, read as they are.
  Write(dir / "old.txt", script);
  const RecordingText plain = ReadRecording(dir / "old.txt");
  EXPECT_EQ(plain.error, "");
  EXPECT_FALSE(plain.compressed);
  EXPECT_TRUE(plain.script == script);

  // Two bytes over the cap, counting the "# " in front.
  Write(dir / "huge.txt", "# " + std::string(kMaxRecordingBytes, 'x'));
  EXPECT_EQ(ReadRecording(dir / "huge.txt").error, (dir / "huge.txt").string() + " is too large for a recording");
  EXPECT_EQ(ReadRecording(dir / "none.rec").error.rfind((dir / "none.rec").string() + " cannot be read (", 0), 0u);

  // A recording that cannot be written (the disk fills) leaves the one there whole.
  const std::string problem = testing::RunForked([&] { return WriteRecording(dir / "game.rec", "seed 2\n"); },
                                                 [] { testing::LimitFileSize(4); })
                                  .out;
  // The size limit is set in a forked child, so it does not hold for the later writes of this
  // process. Four bytes are too few even for the first line of a compressed recording.
  EXPECT_NE(problem.find("cannot write the recording " + (dir / "game.rec").string()), std::string::npos) << problem;
  // Still the busy script written at the start of this test, not "seed 2".
  EXPECT_TRUE(ReadRecording(dir / "game.rec").script == script);
  EXPECT_NE(WriteRecording(dir / "no" / "such" / "game.rec", "seed 2\n"), "");
}

}  // namespace
}  // namespace poprange
