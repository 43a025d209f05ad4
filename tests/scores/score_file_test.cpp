/*
 * Pins down the text form of a score table: ten entries, each a name field followed by a score
 * field. Hand-written text goes through ParseScoreTable, which gives a table or an error with its
 * line, and tables go through FormatScoreTable and back to show what a save preserves. Fields are
 * taken strictly in turn, so one separator too many shifts everything after it; several tests
 * therefore look at a later row as well as the one they changed.
 */
#include "scores/score_file.hpp"

#include <gtest/gtest.h>

namespace poprange {
namespace {

// Eight letters, a line end, a blank, 0, a blank and another line end make 15 bytes, so ten
// entries make 150.
const std::string kDefaultEntry = "XXXXXXXX\r\n 0 \r\n";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ScoreFile, DefaultTableIsTheHundredAndFiftyByteFile) {
  const std::string bytes = FormatScoreTable(DefaultScoreTable());
  EXPECT_EQ(bytes.size(), 150u);
  EXPECT_EQ(bytes, Repeat(kDefaultEntry, 10));
}

TEST(ScoreFile, FieldRules) {
  struct Case {
    std::string firstEntry;  // followed by nine default entries
    std::string name;
    int16_t score;
    const char* why;
  };
  // A field ends at a comma or a line end, and CR, LF or the pair each count as one line end.
  // Scores are read as a sign and digits up to the first other character, so "-7.5e3" gives -7,
  // and a score with no digits gives 0.
  const Case cases[] = {
      {"  Bob  \r\n 150 \r\n", "Bob", 150, "blanks around a name go"},
      {"\r\n 0 \r\n", "", 0, "an empty line is an empty name"},
      {"\"Smith, J\"\r\n 150 \r\n", "Smith, J", 150, "a quoted name holds its comma"},
      {"\"  pad \"\r\n 1 \r\n", "  pad ", 1, "a quoted name keeps its blanks"},
      {"\"Bob\" stray\r\n 7\r\n", "Bob", 7, "text after the closing quote is dropped"},
      {"Bob \"Ace\"\r\n 7\r\n", "Bob \"Ace\"", 7, "a quote inside an unquoted name is text"},
      {"Bob,  150  \r\n", "Bob", 150, "a comma separates fields on one line"},
      {"Bob\n-30 \n", "Bob", -30, "LF alone ends a line"},
      {"Bob\r 12\r", "Bob", 12, "CR alone ends a line"},
      {"Bob\r\n+12\r\n", "Bob", 12, "a plus sign"},
      {"Bob\r\n-32768 \r\n", "Bob", -32768, "the lowest score"},
      {"Bob\r\n 32767 \r\n", "Bob", 32767, "the highest score"},
      {"Bob\r\n 00150\r\n", "Bob", 150, "leading zeros"},
      {"Caf\xe9\r\n 5 \r\n", "Caf\xe9", 5, "bytes above 127 are text"},
      {"Bob\r\n 15x \r\n", "Bob", 15, "a score reads its leading number"},
      {"Bob\r\n-7.5e3\r\n", "Bob", -7, "a sign and digits, nothing more"},
      {"Bob\r\n\r\n", "Bob", 0, "an empty score is 0"},
      {"Bob\r\n - \r\n", "Bob", 0, "a sign alone is 0"},
      {"Bob\r\nACE\r\n", "Bob", 0, "text is 0"},
  };
  for (const Case& c : cases) {
    const TableParse parse = ParseScoreTable(c.firstEntry + Repeat(kDefaultEntry, 9));
    // The error is looked into only when the check fails, since the streamed message is not
    // evaluated otherwise.
    ASSERT_FALSE(parse.error) << c.why << ": " << parse.error->problem;
    EXPECT_EQ(parse.table.highNames[0], c.name) << c.why;
    EXPECT_EQ(parse.table.highScores[0], c.score) << c.why;
    // Had the first entry taken one field too many or too few, this name would come from a score
    // line and read "0".
    EXPECT_EQ(parse.table.highNames[9], "XXXXXXXX") << c.why << ": the fields stay in step";
  }
}

TEST(ScoreFile, ANameWithACommaSavedWithoutQuotesReadsOutOfStep) {
  // Names come from score lines and scores from name lines from the comma on.
  const TableParse parse = ParseScoreTable("SMITH, J\r\n 60 \r\n" + Repeat(kDefaultEntry, 9));
  ASSERT_FALSE(parse.error) << parse.error->problem;
  HighScoreTable expected;
  // The fields run SMITH, J, 60, XXXXXXXX, 0, XXXXXXXX, 0 and so on. Odd ones become names and
  // even ones scores, and J and XXXXXXXX hold no digits, so every score is 0. The comma makes 21
  // fields, and the last is left unread.
  expected.highNames = {"SMITH", "60", "0", "0", "0", "0", "0", "0", "0", "0"};
  expected.highScores.fill(0);
  EXPECT_EQ(parse.table.highNames, expected.highNames);
  EXPECT_EQ(parse.table.highScores, expected.highScores);
  // What is saved afterwards reads back in step.
  const TableParse again = ParseScoreTable(FormatScoreTable(parse.table));
  ASSERT_FALSE(again.error);
  EXPECT_EQ(again.table.highNames, expected.highNames);
}

TEST(ScoreFile, AnythingAfterTheTwentiethFieldIsIgnored) {
  // The length is given because the text holds a zero byte, where a plain C string would end.
  // Within the twenty fields that byte is an error; after them it is not looked at.
  const std::string junk("more\0\x01\xff", 7);
  EXPECT_FALSE(ParseScoreTable(Repeat(kDefaultEntry, 10) + junk).error);
  // The last score needs no line end.
  EXPECT_FALSE(ParseScoreTable(Repeat(kDefaultEntry, 9) + "XXXXXXXX\r\n 0").error);
}

TEST(ScoreFile, BrokenTextSaysWhichLine) {
  struct Case {
    std::string bytes;
    int line;
    std::string problem;
  };
  const Case cases[] = {
      {Repeat(kDefaultEntry, 7) + "XXXXXXXX\r\n", 15,
       "it ends after line 15, holding only 15 of the 20 names and scores"},
      {Repeat(kDefaultEntry, 9) + "XXXXXXXX\r\n   ", 20,
       "it ends after line 20, holding only 19 of the 20 names and scores"},
      {"A\r\n 1 \r\nB\r\n 40000 \r\n" + Repeat(kDefaultEntry, 8), 4, "line 4 holds a score outside -32768 to 32767"},
      {"A\r\n-32769\r\n" + Repeat(kDefaultEntry, 9), 2, "line 2 holds a score outside -32768 to 32767"},
      {"A\r\n 99999999999999999999 \r\n" + Repeat(kDefaultEntry, 9), 2, "line 2 holds a score outside -32768 to 32767"},
      {"A\r\n99999x \r\n" + Repeat(kDefaultEntry, 9), 2, "line 2 holds a score outside -32768 to 32767"},
      // Out of step, twenty fields are still needed.
      {"Smith, J\r\n 150 \r\n" + Repeat(kDefaultEntry, 8), 18,
       "it ends after line 18, holding only 19 of the 20 names and scores"},
      {std::string("\0\0\x07junk", 7), 1, "line 1 holds a byte that is not text"},
      {"A\r\n 1 \r\nB" + std::string(1, '\0') + "C\r\n" + Repeat(kDefaultEntry, 9), 3,
       "line 3 holds a byte that is not text"},
  };
  for (const Case& c : cases) {
    const TableParse parse = ParseScoreTable(c.bytes);
    // This has to stop the test on failure, because the lines below look into the error.
    ASSERT_TRUE(parse.error) << c.problem;
    EXPECT_EQ(parse.error->line, c.line) << c.problem;
    EXPECT_EQ(parse.error->problem, c.problem);
  }
}

TEST(ScoreFile, NamesReadBackAsWritten) {
  struct Case {
    std::string name;
    std::string line;      // as written to the file
    std::string readBack;  // as read from it
  };
  // A name is written in quotes when it holds a comma or has a blank at either end. Quotes in the
  // middle of a name can stay bare, but inside a quoted field they are turned into apostrophes, so
  // that one name does not come back as it was.
  const Case cases[] = {
      {"Bob", "Bob", "Bob"},
      {"", "", ""},
      {"Smith, J", "\"Smith, J\"", "Smith, J"},
      {"  lead", "\"  lead\"", "  lead"},
      {"trail ", "\"trail \"", "trail "},
      {"Bob \"Ace\" Smith", "Bob \"Ace\" Smith", "Bob \"Ace\" Smith"},
      // Control bytes, as the old game read them into a name.
      {"Bob\tSmith", "Bob\tSmith", "Bob\tSmith"},
      {"\x1b[31mRED\x7f\x01", "\x1b[31mRED\x7f\x01", "\x1b[31mRED\x7f\x01"},
      // No line input or file yields this; a quoted field cannot hold quotes.
      {"\"x, y\"", "\"'x, y'\"", "'x, y'"},
  };
  for (const Case& c : cases) {
    HighScoreTable table = DefaultScoreTable();
    // Row 3 has default rows on both sides, so the comparison of the whole text also shows that
    // its neighbours are untouched.
    table.highNames[3] = c.name;
    table.highScores[3] = -30;
    const std::string bytes = FormatScoreTable(table);
    // A minus sign takes the place of the leading blank: 0 is written " 0 " but -30 is written
    // "-30 ".
    EXPECT_EQ(bytes, Repeat(kDefaultEntry, 3) + c.line + "\r\n-30 \r\n" + Repeat(kDefaultEntry, 6)) << c.name;
    const TableParse parse = ParseScoreTable(bytes);
    ASSERT_FALSE(parse.error) << c.name;
    EXPECT_EQ(parse.table.highNames[3], c.readBack);
    EXPECT_EQ(parse.table.highScores[3], -30);
    EXPECT_EQ(parse.table.highNames[4], "XXXXXXXX") << c.name << ": the fields stay in step";
  }
}

TEST(ScoreFile, WhatASaveWritesIsNeverTooBigToReadBack) {
  // The biggest table the reader takes, in the form a save grows most: bare
  // LF line ends, scores without their blanks, names that need quotes.
  const std::size_t row = (kMaxScoreFileBytes - 1) / kTableRows;
  std::string bytes;
  for (std::size_t k = 0; k < kTableRows; ++k) {
    const std::string score = std::to_string(9 - k);
    bytes += std::string(row - score.size() - 2, 'A') + ",\n" + score + "\n";
  }
  // This makes the input exactly as long as the limit, whatever the rows came to.
  bytes.resize(kMaxScoreFileBytes, '\n');
  const TableParse parse = ParseScoreTable(bytes);
  ASSERT_FALSE(parse.error) << parse.error->problem;
  HighScoreTable table = parse.table;
  for (std::string& name : table.highNames) name += ", ";  // quotes, and a comma kept
  const std::string saved = FormatScoreTable(table);
  // A save that passed this limit would leave a file its own reader could not take.
  EXPECT_LE(saved.size(), kMaxScoreFileBytes);
  const TableParse again = ParseScoreTable(saved);
  ASSERT_FALSE(again.error) << again.error->problem;
  // The comma and blank added above were at the end of the name, so the cut removes them and only
  // the letters are left.
  EXPECT_EQ(again.table.highNames[0], std::string(kMaxNameBytes, 'A')) << "cut to the longest a save keeps";
  EXPECT_EQ(again.table.highScores, table.highScores);
  // Names are shortened by the first save only; reading and saving again must change nothing.
  EXPECT_EQ(FormatScoreTable(again.table), saved) << "and saved again, the same";
}

}  // namespace
}  // namespace poprange
