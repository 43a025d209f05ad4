/*
 * Plays the end of a game against a score file in a scratch folder and checks the screen, the
 * saved bytes and the table in memory together. Most tests go through Ending, which queues the
 * player's keys and runs ShowHighScores to its end; the fixture gives each test its own folder and
 * can play a later game to read the file back. Expected files and rows are built by hand here, so
 * the game's own writer is never its own judge. Later tests cover a table read before the game,
 * files that cannot be read or written, and a program that ends during the name entry, where
 * OwedScore does the saving.
 */
#include "scores/high_scores.hpp"
#include "machine/host.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine/line_input.hpp"
#include "machine/notices.hpp"
#include "platform/font.hpp"
#include "platform/headless/headless_platform.hpp"
#include "scores/score_file.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each CR LF as it is on every platform. A file that cannot be opened reads as
// empty.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testing::WriteBytes;

// One name with its score, so that tables compare as plain vectors; PrintTo makes GoogleTest show
// both when they differ.
struct Entry {
  std::string name;
  int16_t score = 0;
  bool operator==(const Entry&) const = default;
  friend void PrintTo(const Entry& e, std::ostream* os) { *os << '{' << e.name << ", " << e.score << '}'; }
};
using Entries = std::vector<Entry>;

std::string ScoreText(int16_t score) {
  // A blank or a minus, the digits, then a blank: 900 gives " 900 " and -30 gives "-30 ". The
  // score is widened to int first because -32768 has no positive int16_t.
  return (score < 0 ? "-" : " ") + std::to_string(std::abs(static_cast<int>(score))) + " ";
}

// The file as the game writes it, made here by hand.
std::string FileOf(const Entries& entries) {
  // Names are written without quotes, so this suits only names that need none; tests with other
  // names spell out those bytes themselves.
  std::string out;
  for (const Entry& e : entries) out += e.name + "\r\n" + ScoreText(e.score) + "\r\n";
  return out;
}

// A table row: the score's sign in column 3, the name from column 16.
std::string RowOf(const Entry& e) {
  // For a score of 11 this is two blanks and " 11 ", filled up to 15 characters so that the name
  // starts at the 16th. An empty name would leave only the filling at the end, so trailing blanks
  // are cut.
  std::string row = "  " + ScoreText(e.score);
  row.resize(15, ' ');
  row += e.name;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

Entries EntriesOf(const HighScoreTable& t) {
  Entries out;
  for (std::size_t k = 0; k < 10; ++k) out.push_back({t.highNames[k], t.highScores[k]});
  return out;
}

Entries Defaults() { return Entries(10, Entry{"XXXXXXXX", 0}); }

// Numbered entries "N0".."N9" with the given scores.
Entries Numbered(std::vector<int16_t> scores) {
  // The name keeps the entry's place in the file, so after the sort a row still tells where it
  // came from.
  Entries out;
  for (std::size_t k = 0; k < scores.size(); ++k) out.push_back({"N" + std::to_string(k), scores[k]});
  return out;
}

constexpr int kTextColour = 14;

// One end of a game: a fresh machine around the table's folder.
struct Ending {
  Ending(const fs::path& scoresDir, int16_t score) : file(scoresDir / "RANGE.dat"), score(score) {
    // 77 is neither 0 nor the text colour, so any pixel left over makes ShowsOnlyText fail.
    machine.display.frame.fill(77);  // the game's last frame
  }
  // `typed` answers the name prompt, if any; one more key ends the last wait.
  ScoresOutcome Play(const std::string& typed = "") {
    // The name must be queued before the blank, because keys are handed out in the order they were
    // added.
    if (!typed.empty()) platform.AddThenText(typed);
    platform.AddThenKeys({' '});
    ScoresOutcome out = RunToEnd(machine, ShowHighScores(machine, file, score, kTextColour, table));
    // Fails when the game waits for more keys than the test planned, for instance at a prompt that
    // should not have come.
    EXPECT_FALSE(platform.RanOutOfKeys());
    EXPECT_EQ(platform.Beeps(), 1);
    return out;
  }
  // Wants at least one lit pixel as well, so a blank screen does not pass.
  bool ShowsOnlyText() const {
    bool lit = false;
    for (uint8_t p : machine.display.frame) {
      if (p != 0 && p != kTextColour) return false;
      lit = lit || p == kTextColour;
    }
    return lit;
  }
  // The heading moves down with the prompts above it, to row 2, 4 or 6 in these tests, but stays
  // above the first entry in row 7.
  bool ShowsTable() const {
    for (int row = 1; row <= 6; ++row)
      if (machine.text.Row(row) == "HIGHSCORE TABLE") return true;
    return false;
  }
  // Declared before the machine, which is built from it; members are made in the order they are
  // declared.
  HeadlessPlatform platform;
  Machine machine{platform};
  fs::path file;
  int16_t score;
  HighScoreTable table;
};

class HighScores : public ::testing::Test {
 protected:
  // The folder carries the running test's name, so tests do not meet each other's tables.
  HighScores()
      : high_(testing::ScratchDir(std::string("scores/") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
              "high") {}
  fs::path File() const { return high_ / "RANGE.dat"; }

  // A later game with a score that can earn no place: what it reads, and
  // that it writes back the very same bytes.
  Entries ReadBack() {
    const std::string before = ReadBytes(File());
    // A place needs a score above entry 9, and no int16_t is lower than this one, so no name is
    // asked for whatever the file holds.
    Ending later(high_, -32768);
    EXPECT_EQ(later.Play().status, 0);
    EXPECT_EQ(ReadBytes(File()), before);
    return EntriesOf(later.table);
  }

  fs::path high_;  // not made yet
};

TEST_F(HighScores, MissingOrEmptyFileGetsTheDefaultTable) {
  const std::string defaultFile = FileOf(Defaults());
  // Each default entry is 15 bytes: an 8-letter name, " 0 " and two line ends of 2 bytes. Ten of
  // them make 150.
  ASSERT_EQ(defaultFile.size(), 150u);
  for (const bool emptyFile : {false, true}) {
    fs::remove_all(high_);
    if (emptyFile) WriteBytes(File(), "");
    // A score of 0 is not above the 0 of the default entries, so there is no prompt and the
    // heading is in row 2.
    Ending end(high_, 0);
    EXPECT_EQ(end.Play().status, 0);
    EXPECT_TRUE(fs::is_directory(high_)) << "the missing folder is made";
    EXPECT_EQ(ReadBytes(File()), defaultFile) << (emptyFile ? "empty file" : "no file");
    EXPECT_FALSE(testing::TemporaryLeftBeside(File()));
    EXPECT_EQ(EntriesOf(end.table), Defaults());
    EXPECT_EQ(end.machine.text.Row(1), "");
    EXPECT_EQ(end.machine.text.Row(2), "HIGHSCORE TABLE");
    for (int k = 0; k < 10; ++k) EXPECT_EQ(end.machine.text.Row(k + 7), "   0           XXXXXXXX");
  }
}

TEST_F(HighScores, PlaceSortScreenAndSave) {
  struct Case {
    const char* why;
    Entries file;  // none: no file
    int16_t score;
    bool place;
    Entries table;  // after the sort, as shown and saved
  };
  const Entries tens = Numbered({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  // Puts an entry at index k and drops the last, so the table keeps ten. A new 50 goes in at index
  // 6, since the old 50 at index 5 stays ahead of it.
  auto with = [](Entries e, std::size_t k, const Entry& entry) {
    e.insert(e.begin() + static_cast<std::ptrdiff_t>(k), entry);
    e.pop_back();
    return e;
  };
  // The score is compared with entry 9 as the file has it, before any sorting. In the fifth case 2
  // beats the 1 of N9 and takes its place, though N1 holds -5; the sort then moves N1 to the end.
  // In the sixth, 50 does not beat the 100 of N9 and earns nothing, yet the table is still sorted
  // and saved.
  const Case cases[] = {
      {"no file: any score above 0 earns a place", {}, 1, true, with(Defaults(), 0, {"NEW", 1})},
      {"no file: 0 does not", {}, 0, false, Defaults()},
      {"a score equal to entry 9 earns nothing", tens, 10, false, tens},
      {"one more than entry 9 replaces it", tens, 11, true, with(tens, 9, {"NEW", 11})},
      {"equal to a higher entry: listed below it", tens, 50, true, with(tens, 6, {"NEW", 50})},
      {"only entry 9 is compared, however low the others", Numbered({50, -5, 40, 30, 20, 10, 8, 6, 4, 1}), 2, true,
       Entries{{"N0", 50},
               {"N2", 40},
               {"N3", 30},
               {"N4", 20},
               {"N5", 10},
               {"N6", 8},
               {"N7", 6},
               {"N8", 4},
               {"NEW", 2},
               {"N1", -5}}},
      {"a high entry 9 shuts out a score above the others", Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 100}), 50, false,
       Entries{{"N9", 100},
               {"N8", 9},
               {"N7", 8},
               {"N6", 7},
               {"N5", 6},
               {"N4", 5},
               {"N3", 4},
               {"N2", 3},
               {"N1", 2},
               {"N0", 1}}},
      {"signed: 0 beats -40, and -30 stays -30", Numbered({50, 40, 30, 20, 10, 5, 3, 1, -30, -40}), 0, true,
       Entries{{"N0", 50},
               {"N1", 40},
               {"N2", 30},
               {"N3", 20},
               {"N4", 10},
               {"N5", 5},
               {"N6", 3},
               {"N7", 1},
               {"NEW", 0},
               {"N8", -30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Clears away the file of the case before, which a case without a file would otherwise read.
    fs::remove_all(high_);
    if (!c.file.empty()) WriteBytes(File(), FileOf(c.file));
    Ending end(high_, c.score);
    EXPECT_EQ(end.Play(c.place ? "NEW\r" : "").status, 0);
    EXPECT_EQ(EntriesOf(end.table), c.table);
    EXPECT_EQ(ReadBytes(File()), FileOf(c.table));
    EXPECT_EQ(end.machine.text.TextColour(), kTextColour);
    EXPECT_TRUE(end.ShowsOnlyText()) << "the screen is cleared and written in the text colour";
    // The prompt and its answer push the heading down two rows, while the entries start at row 7
    // either way.
    const int heading = c.place ? 4 : 2;
    if (c.place) {
      EXPECT_EQ(end.machine.text.Row(1), "You got a place in the highscore table.");
      EXPECT_EQ(end.machine.text.Row(2), "You name?...NEW");
    }
    EXPECT_EQ(end.machine.text.Row(heading - 1), "");
    EXPECT_EQ(end.machine.text.Row(heading), "HIGHSCORE TABLE");
    EXPECT_EQ(end.machine.text.Row(heading + 1), "");
    for (int k = 0; k < 10; ++k)
      EXPECT_EQ(end.machine.text.Row(k + 7), RowOf(c.table[static_cast<std::size_t>(k)])) << "row " << k + 7;
  }
  // The last case shows a negative score as the file has it.
  EXPECT_NE(ReadBytes(File()).find("\r\n-30 \r\n"), std::string::npos);
}

TEST_F(HighScores, KeyThatEndedTheGamesWaitStartsTheName) {
  struct Case {
    int pushed;  // the key the game's own wait left in the buffer
    std::string typed;
    std::string name;
  };
  const Case cases[] = {
      {'J', "IM\r", "JIM"}, {kKeyEnter, "", ""},  // the entry ends at once: an empty name
  };
  for (const Case& c : cases) {
    fs::remove_all(high_);
    Ending end(high_, 5);
    // The key goes straight into the machine's buffer, ahead of the keys that Play queues. 'J'
    // therefore comes before "IM", and Enter ends the name before anything is typed.
    end.machine.keys.Push(c.pushed);
    EXPECT_EQ(end.Play(c.typed).status, 0);
    EXPECT_EQ(end.machine.text.Row(2), "You name?..." + c.name);
    const Entries expected = [&] {
      Entries e = Defaults();
      // 5 is above the ten zeros of the default table, so the new entry goes first and the last
      // default drops out.
      e.insert(e.begin(), Entry{c.name, 5});
      e.pop_back();
      return e;
    }();
    EXPECT_EQ(ReadBytes(File()), FileOf(expected)) << "an empty name is an empty line";
    EXPECT_EQ(ReadBack(), expected);
  }
}

TEST_F(HighScores, NameWithACommaIsAskedAgainOrQuoted) {
  Ending end(high_, 5);
  // The first answer has a comma outside quotes and is refused with a message; the second is taken
  // and loses its quotes. The extra message and prompt move the heading to row 6.
  EXPECT_EQ(end.Play("Smith, J\r\"Smith, J\"\r").status, 0);
  EXPECT_EQ(end.machine.text.Row(2), "You name?...Smith, J");
  EXPECT_EQ(end.machine.text.Row(3), kAskAgain);
  EXPECT_EQ(end.machine.text.Row(4), "You name?...\"Smith, J\"");
  EXPECT_EQ(end.machine.text.Row(6), "HIGHSCORE TABLE");
  EXPECT_EQ(end.machine.text.Row(7), RowOf({"Smith, J", 5}));
  // 17 bytes: the quoted name is 10, " 5 " is 3, and the two line ends are 2 each. The quotes
  // return in the file because the comma needs them.
  EXPECT_EQ(ReadBytes(File()).substr(0, 17), "\"Smith, J\"\r\n 5 \r\n");
  EXPECT_EQ(ReadBack()[0], (Entry{"Smith, J", 5}));
}

TEST_F(HighScores, FileWrittenByTheGameReadsBackTheSame) {
  // A comma or blanks at the ends of a name need quotes in the file; quotes inside a name do not,
  // and an empty name is an empty line.
  const Entries table{{"Smith, J", 900},  {"", 800},    {"Bob \"Ace\" Smith", 700},
                      {"  padded ", 600}, {"Ann", 500}, {"B", 400},
                      {"C", 300},         {"D", 200},   {"E", 0},
                      {"F", -30}};
  // As a player would have left it: quotes only where needed.
  WriteBytes(File(), "\"Smith, J\"\r\n 900 \r\n\r\n 800 \r\nBob \"Ace\" Smith\r\n 700 \r\n\"  padded \"\r\n 600 \r\n" +
                         FileOf(Entries(table.begin() + 4, table.end())));
  const std::string before = ReadBytes(File());
  EXPECT_EQ(ReadBack(), table);
  EXPECT_EQ(ReadBytes(File()), before);
}

// The table checked before the game is the one the end shows, unless the
// file changed meanwhile (another game saved to it): then the file is read.
TEST_F(HighScores, ControlBytesInNamesAreReadShownAndKept) {
  // The old game read a name to the comma or the line's end, whatever bytes it held.
  const std::string bytes = "Tab\tName\r\n 900 \r\n\x1b[1mBold\r\n 800 \r\n" + FileOf(Defaults()).substr(30);
  // Cutting 30 bytes drops two default entries of 15 bytes each, so the two made here and the
  // eight left make ten.
  WriteBytes(File(), bytes);
  Ending end(high_, 0);
  EXPECT_EQ(end.Play().status, 0);
  EXPECT_EQ(end.machine.text.Row(7), RowOf({"Tab\tName", 900}));
  EXPECT_EQ(end.machine.text.Row(8), RowOf({"\x1b[1mBold", 800}));
  // Drawn with the text screen's glyph for the byte, the same as the font gives it anywhere.
  const auto& glyph = Glyph('\t');
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      // Row 7 starts 6 * 8 pixel lines down, and the name 15 characters in. The tab follows the
      // three letters of "Tab", so its cell starts at pixel 18 * 8 = 144 of a line of 320. Bit
      // 0x80 is the leftmost pixel of the glyph.
      const uint8_t want = (glyph[static_cast<std::size_t>(j)] & (0x80 >> i)) ? kTextColour : 0;
      ASSERT_EQ(end.machine.display.frame[static_cast<std::size_t>((6 * 8 + j) * 320 + (15 + 3) * 8 + i)], want);
    }
  EXPECT_EQ(ReadBytes(File()), bytes) << "written back as it was";
}

TEST_F(HighScores, ANameIsThePcsBytesInTheFileAndOnTheScreen) {
  // "Jürgen Ørsted": the u with a diaeresis is the PC's byte 0x81; the O with
  // a stroke is no character of the PC's and is left out, with a word.
  std::vector<int> keys;
  for (const char c : std::string("J")) keys.push_back(c);
  keys.push_back(kKeyPc + 0x81);
  for (const char c : std::string("rgen ")) keys.push_back(c);
  keys.push_back(kKeyNotPc + 0xD8);
  for (const char c : std::string("rsted")) keys.push_back(c);
  keys.push_back(kKeyEnter);
  Ending end(high_, 500);
  end.platform.AddThenKeys(keys);
  EXPECT_EQ(end.Play().status, 0);
  EXPECT_EQ(end.table.highNames[0], "J\x81rgen rsted");
  // Twelve bytes of name and the line end: the PC character takes a single byte, and the one left
  // out takes none.
  EXPECT_EQ(ReadBytes(File()).substr(0, 14), "J\x81rgen rsted\r\n");
  // Row 7, column 17: the PC's glyph for 0x81.
  const auto& glyph = Glyph(0x81);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      // The byte is the second of the name, so its cell starts 16 characters in, at pixel 128.
      const uint8_t want = (glyph[static_cast<std::size_t>(j)] & (0x80 >> i)) ? kTextColour : 0;
      ASSERT_EQ(end.machine.display.frame[static_cast<std::size_t>((6 * 8 + j) * 320 + 16 * 8 + i)], want);
    }
  const std::vector<std::string>& notices = end.platform.Notices();
  EXPECT_NE(std::find(notices.begin(), notices.end(), "typing: " + NoticeLeavingOut(kNoticeName)), notices.end());
}

TEST_F(HighScores, TheTableReadBeforeTheGameIsReadAgainOnlyWhenTheFileChanged) {
#ifdef _WIN32
  // MinGW's std::filesystem reads and sets file times in whole seconds.
  GTEST_SKIP() << "the files' times are whole seconds here: a change within one second at one size goes unseen";
#endif
  const Entries before = Numbered({90, 80, 70, 60, 50, 40, 30, 20, 10, 5});
  const Entries meanwhile = Numbered({99, 88, 77, 66, 55, 44, 33, 22, 11, 6});
  // With equal sizes only the file's time can tell that it changed.
  ASSERT_EQ(FileOf(before).size(), FileOf(meanwhile).size());
  const struct {
    const char* what;
    bool stampKept;  // the new bytes carry the old file's size and time
    Entries shown;
  } cases[] = {{"the file as it was", true, before}, {"the file changed", false, meanwhile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(File(), FileOf(before));
    const TableCheck check = FindTable(high_.parent_path(), {}, "RANGE");
    ASSERT_TRUE(check.problem.empty()) << check.problem;
    ASSERT_TRUE(check.read.has_value());
    WriteBytes(File(), FileOf(meanwhile));
    // Puts the old time back on the new bytes. The game must then show the table it read at the
    // start, which proves that it did not open the file for its entries again.
    if (c.stampKept) fs::last_write_time(File(), check.read->written);
    HeadlessPlatform platform;
    platform.AddThenKeys({' '});
    Machine machine{platform};
    HighScoreTable shown;
    RunToEnd(machine, ShowHighScores(machine,
                                     TableGame{.place = check.place,
                                               .atStart = check.table,
                                               .score = -32768,
                                               .textColour = kTextColour,
                                               .atStartRead = check.read},
                                     shown));
    EXPECT_EQ(EntriesOf(shown), c.shown);
  }
}

TEST_F(HighScores, UnreadableFileIsShownAndLeftAlone) {
  const std::string defaults = FileOf(Defaults());
  struct Case {
    std::string bytes;
    std::string problem;
  };
  // 75 bytes are five whole default entries, which is ten lines. 40000 is past the 32767 that an
  // int16_t holds. The last case contains zero bytes, so its length of 12 is given to keep them.
  const Case cases[] = {
      {defaults.substr(0, 75), "it ends after line 10, holding only 10 of the 20 names and scores"},
      {"A\r\n 1 \r\nB\r\n 40000 \r\n" + defaults, "line 4 holds a score outside -32768 to 32767"},
      {std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0\0\0",
                   12) +
           defaults,
       "line 1 holds a byte that is not text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    WriteBytes(File(), c.bytes);
    Ending end(high_, 500);
    // No name is typed although 500 would beat the default entries: the trouble with the file is
    // told without asking for one.
    const ScoresOutcome out = end.Play();
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.message, "The file " + File().string() + " cannot be read: " + c.problem + ".");
    EXPECT_EQ(ReadBytes(File()), c.bytes);
    EXPECT_FALSE(testing::TemporaryLeftBeside(File()));
    EXPECT_EQ(end.machine.text.Row(1).rfind("The file", 0), 0u);
    EXPECT_TRUE(end.ShowsOnlyText());
    EXPECT_FALSE(end.ShowsTable());
  }
}

TEST_F(HighScores, HugeFileIsRefusedUnread) {
  fs::create_directories(high_);
  WriteBytes(File(), "");
  fs::resize_file(File(), 100u << 20);  // sparse: quick to make, 100 MB long
  Ending end(high_, 500);
  const ScoresOutcome out = end.Play();
  EXPECT_EQ(out.status, 1);
  // 100 << 20 is 104857600, and the message must give the size in full.
  EXPECT_NE(out.message.find("104857600 bytes long"), std::string::npos) << out.message;
  EXPECT_EQ(fs::file_size(File()), 100u << 20);
  EXPECT_FALSE(testing::TemporaryLeftBeside(File()));
}

TEST_F(HighScores, UnwritableFileKeepsItsOldTable) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no folder a program may not write into by its mode bits";
#else
  const Entries old = Numbered({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  WriteBytes(File(), FileOf(old));
  fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The folder is closed to writing as well, because replacing a file by renaming another over it
  // needs permission on the folder, not on the file. The execute bit stays so that the file can
  // still be reached.
  fs::permissions(high_, fs::perms::owner_read | fs::perms::owner_exec);

  Ending end(high_, 55);
  const ScoresOutcome out = end.Play("NEW\r");
  // Given back before the checks, so that the folder can be cleared again whatever they find.
  fs::permissions(high_, fs::perms::owner_all);
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.message.rfind("The file " + File().string() + " cannot be written: ", 0), 0u) << out.message;
  EXPECT_EQ(ReadBytes(File()), FileOf(old));
  EXPECT_TRUE(end.ShowsTable());
  // 55 ranks below 60, the fifth entry, so it is the sixth and stands in row 7 + 5 = 12. The ten
  // entries end at row 16, and the message follows after one blank row.
  EXPECT_EQ(end.machine.text.Row(12), RowOf({"NEW", 55}));
  EXPECT_EQ(end.machine.text.Row(17), "");
  EXPECT_EQ(end.machine.text.Row(18).rfind("The file", 0), 0u) << "the message is below the table";
#endif
}

// A port that ends the program at its nth wait without letting it return,
// as a closed page does: the end-of-program hook is all that runs.
class ClosedAtWait : public HeadlessPlatform {
 public:
  ClosedAtWait(int wait, OwedScore& owed) : wait_(wait), owed_(owed) {}
  Flow WaitKeys(Keyboard& keys) override {
    // Counts from 0, so a wait of 1 lets the first wait through and ends at the second. The score
    // is saved from inside the wait, before the game hears of the end.
    if (waits_++ < wait_) return HeadlessPlatform::WaitKeys(keys);
    owed_.SaveNow();
    return Flow::Quit;  // had the page come back, the game would end here
  }

 private:
  int wait_, waits_ = 0;
  OwedScore& owed_;
};

TEST_F(HighScores, AProgramEndedAtTheNameEntryStillSavesTheScoreOnce) {
  const struct {
    const char* what;
    // The number of texts is also the number of waits let through. In the last case the backspace
    // takes away the X, the next wait adds L and two blanks, and the name is saved as "AL" without
    // them.
    std::vector<std::string> waits;  // the keys of each wait before the end
    Entry saved;
  } cases[] = {
      {"nothing typed", {}, {"", 55}},
      {"half a name", {"AL"}, {"AL", 55}},
      {"a name mended and cut short", {"AX\b", "L  "}, {"AL", 55}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Entries old = Numbered({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
    WriteBytes(File(), FileOf(old));
    OwedScore owed;
    ClosedAtWait port(static_cast<int>(c.waits.size()), owed);
    for (const std::string& keys : c.waits) port.AddThenText(keys);
    Machine machine{port};
    HighScoreTable table;
    const TableGame game{TablePlace{File(), {}, {}, {}, {}}, std::nullopt, 55, kTextColour};
    // The score must be owed before the game reaches a wait, or SaveNow would have nothing to
    // save. Passing the same object to ShowHighScores lets it learn the name as it is typed.
    owed.Owe(game);
    const ScoresOutcome out = RunToEnd(machine, ShowHighScores(machine, game, table, &owed));
    EXPECT_EQ(out.flow, Flow::Quit);
    Entries want = old;
    // 55 goes in after the 60 at index 4, and the lowest entry drops out. A second save would show
    // as another row with 55.
    want.insert(want.begin() + 5, c.saved);
    want.pop_back();
    EXPECT_EQ(EntriesOf(LoadScoreFile(File()).table), want) << "saved once, with the name so far";
  }
}

TEST_F(HighScores, AScoreSavedAtTheWaitOfAFirstGameMakesTheTablesFolder) {
  // A page closed at the time's-up wait of its first game: no high/ yet.
  const fs::path file = high_.parent_path() / "first" / "high" / "RANGE.dat";
  // Removes "first" and everything in it, so two levels of folders are missing when the score is
  // saved.
  fs::remove_all(file.parent_path().parent_path());
  const TableGame game{TablePlace{file, {}, {}, {}, {}}, std::nullopt, 55, kTextColour};
  OwedScore owed;
  owed.Owe(game);
  // Called without ShowHighScores, so no name was ever typed and the entry is saved with an empty
  // one.
  owed.SaveNow();
  const TableLoad load = LoadScoreFile(file);
  ASSERT_EQ(load.kind, TableLoad::Kind::Table) << load.message;
  EXPECT_EQ(load.table.highScores[0], 55);
  EXPECT_EQ(load.table.highNames[0], "");
}

}  // namespace
}  // namespace poprange
