// The board's tables on both engines: the schema migrated alike, a game
// stored once however often it is sent, places as the board ranks them, and
// values that would be SQL kept as values.
#include <gtest/gtest.h>

#include "board/store.hpp"
#include "board/test_databases.hpp"

namespace poprange::board {
namespace {

using testing::OnBothEngines;

// Every field but digest, score and fps is the same in each game, so a test sets only what it is
// about. Games that share this recording but differ in digest are stored apart, so the digest
// decides what counts as the same game.
NewGame Game(const std::string& digest, int score, int fps = kRankedFps) {
  NewGame g;
  g.theme = "RANGE";
  g.sheet = std::string(64, 'a');
  g.seed = 2024;
  g.score = score;
  g.frames = 2692;
  g.fps = fps;
  g.name = "ACE";
  g.nameFrom = "game";
  g.received = "2027-01-04T03:00:00Z";
  g.digest = digest;
  // The length is given because the text holds a zero byte: without it the string would end after
  // the newline, at 21 bytes instead of 24.
  g.recording = std::string("poprange recording 1\n\0\1\2", 24);
  return g;
}

// Adds nothing to its base, whose SetUp leaves a new, empty database at url_ or skips the test. No
// tables exist yet, so each test runs Migrate before it stores anything.
class Store : public OnBothEngines {};

TEST_P(Store, MigratesANewDatabaseAndAgainFindsNothingToDo) {
  auto db = OpenDatabase(url_);
  Migrate(*db);
  EXPECT_EQ(SchemaVersion(*db), kSchemaVersion);
  // Stored before the next two migrations, so one that made the tables anew would show as a lost
  // game.
  AddGame(*db, Game("d1", 100));
  // A second server starting on the same database, later or at once.
  auto other = OpenDatabase(url_);
  Migrate(*other);
  Migrate(*db);
  EXPECT_EQ(SchemaVersion(*other), kSchemaVersion);
  EXPECT_EQ(BoardOf(*other, "RANGE", true, 10, 0).size(), 1u) << "the game stays";
}

TEST_P(Store, RefusesTablesNewerThanItKnows) {
  auto db = OpenDatabase(url_);
  Migrate(*db);
  // One version above the newest this code knows, written straight into the table as a newer
  // server would leave it.
  db->Run("UPDATE board_schema SET version = $1", {int64_t{kSchemaVersion + 1}});
  EXPECT_THROW(Migrate(*db), DatabaseError);
}

TEST_P(Store, TheSameRecordingTwiceIsOneGame) {
  auto db = OpenDatabase(url_);
  Migrate(*db);
  const StoredGame first = AddGame(*db, Game("same", 300));
  const StoredGame again = AddGame(*db, Game("same", 300));
  EXPECT_TRUE(first.fresh);
  EXPECT_FALSE(again.fresh);
  EXPECT_EQ(first.id, again.id);
  EXPECT_EQ(BoardOf(*db, "RANGE", true, 100, 0).size(), 1u);
}

TEST_P(Store, RanksByScoreThenByArrivalAndOnlyAtThirtyFramesASecond) {
  auto db = OpenDatabase(url_);
  Migrate(*db);
  const int64_t low = AddGame(*db, Game("low", 100)).id;
  const int64_t high = AddGame(*db, Game("high", 500)).id;
  const int64_t tieFirst = AddGame(*db, Game("tie1", 300)).id;
  const int64_t tieLater = AddGame(*db, Game("tie2", 300)).id;
  // The highest score of all: if it were ranked, it would take place 1 and move every other game
  // down.
  const int64_t fast = AddGame(*db, Game("fast", 900, 60)).id;
  const std::vector<GameRow> board = BoardOf(*db, "RANGE", true, 100, 0);
  ASSERT_EQ(board.size(), 4u) << "the game at 60 frames a second is not ranked";
  // Scores 500, 300, 300, 100. Both games at 300 carry the same received time, so that field
  // cannot settle which comes first.
  const int64_t order[] = {high, tieFirst, tieLater, low};
  for (std::size_t i = 0; i < board.size(); ++i) {
    EXPECT_EQ(board[i].id, order[i]) << i;
    EXPECT_EQ(board[i].place, static_cast<int64_t>(i) + 1);
    EXPECT_EQ(GameById(*db, order[i])->place, static_cast<int64_t>(i) + 1) << "a game's own page agrees";
  }
  // Two rows after skipping one: the page starts at the second game, and its place is still 2,
  // counted over the whole board and not from the top of the page.
  const std::vector<GameRow> page = BoardOf(*db, "RANGE", true, 2, 1);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].id, tieFirst);
  EXPECT_EQ(page[0].place, 2);
  const std::vector<GameRow> apart = BoardOf(*db, "RANGE", false, 100, 0);
  ASSERT_EQ(apart.size(), 1u);
  EXPECT_EQ(apart[0].id, fast);
  EXPECT_EQ(GameById(*db, fast)->place, std::nullopt);
  EXPECT_TRUE(BoardOf(*db, "NIGHT", true, 100, 0).empty());
}

TEST_P(Store, KeepsEveryByteOfNamesAndRecordingsAndTakesNoValueAsSql) {
  auto db = OpenDatabase(url_);
  Migrate(*db);
  NewGame g = Game("x'); DROP TABLE games; --", 120);
  // PostgreSQL text in UTF-8 takes neither a zero byte nor a lone 0x80 or 0xff, so a name has to
  // be stored as bytes to come back whole.
  g.name = std::string("\x01\x80\xff'\"\0<b>", 9);  // code page 437 bytes, a zero among them
  g.recording = std::string("\0\xff\x00zz", 5);
  g.theme = "R'; DELETE FROM games; --";
  const int64_t id = AddGame(*db, g).id;
  const std::optional<GameRow> row = GameById(*db, id);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, g.name);
  EXPECT_EQ(row->theme, g.theme);
  EXPECT_EQ(row->seed, 2024);
  EXPECT_EQ(RecordingOf(*db, id), g.recording);
  EXPECT_EQ(ThemesWithGames(*db), std::vector<std::string>{g.theme});
  // Only one game is stored, so the next id belongs to none.
  EXPECT_EQ(RecordingOf(*db, id + 1), std::nullopt);
}

TEST_P(Store, RemovesAGameOrItsName) {
  auto db = OpenDatabase(url_);
  Migrate(*db);
  const int64_t a = AddGame(*db, Game("a", 100)).id;
  const int64_t b = AddGame(*db, Game("b", 200)).id;
  EXPECT_TRUE(RemoveName(*db, a));
  EXPECT_EQ(GameById(*db, a)->name, std::nullopt);
  EXPECT_TRUE(RemoveGame(*db, b));
  EXPECT_FALSE(RemoveGame(*db, b));
  EXPECT_EQ(GameById(*db, b), std::nullopt);
  // With 100 points it stood second to the 200 of the removed game; it moves up to place 1, and
  // losing its name does not take it off the board.
  EXPECT_EQ(GameById(*db, a)->place, 1);
}

TEST_P(Store, KeepsTheSheetsItsOperatorAdded) {
  auto db = OpenDatabase(url_);
  Migrate(*db);
  const std::string bytes("BM\0\xff", 4);
  AddSheet(*db, "0a0b", "FOREST", bytes);
  // Same digest with another theme and other bytes: neither may replace what the first call
  // stored.
  AddSheet(*db, "0a0b", "OTHER", "x");
  const std::optional<StoredSheet> sheet = SheetByDigest(*db, "0a0b");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->theme, "FOREST") << "the first one added stays";
  EXPECT_EQ(sheet->bytes, bytes);
  EXPECT_EQ(SheetByDigest(*db, "ffff"), std::nullopt);
  ASSERT_EQ(AddedSheets(*db).size(), 1u);
}

// Runs each test above once per engine; a new engine needs a value here and a name in EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Store, ::testing::Values(Engine::Sqlite, Engine::Postgres), testing::EngineName);

}  // namespace
}  // namespace poprange::board
